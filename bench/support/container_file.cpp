#include "bench/support/container_file.h"

#include <fcntl.h>
#include <unistd.h>

namespace Bench {

bool MakeContainerFile(const std::string& path, uint64_t bytes) {
  const int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  const bool sized = ::ftruncate(handle, static_cast<off_t>(bytes)) == 0;
  ::close(handle);
  return sized;
}

}  // namespace Bench
