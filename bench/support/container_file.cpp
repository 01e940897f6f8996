#include "bench/support/container_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/host_file.h"

namespace Bench {

namespace {

bool WriteZeros(int handle, uint64_t bytes) {
  const std::vector<char> zeros(4 << 20);
  for (uint64_t done = 0; done < bytes;) {
    const ssize_t written =
        ::pwrite(handle, zeros.data(), std::min<uint64_t>(zeros.size(), bytes - done), static_cast<off_t>(done));
    if (written <= 0) return false;
    done += static_cast<uint64_t>(written);
  }
  // Nothing of it stays in the system's cache, as for a container written long before it is
  // mounted: unbuffered transfers into cached pages would drop them first, transfer by transfer.
  return ::fsync(handle) == 0 && Platform::DropCachedPages(handle) == 0;
}

}  // namespace

bool MakeContainerFile(const std::string& path, uint64_t bytes, TContainerSpace space) {
  const int handle = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0600);
  if (handle < 0) return false;
  const bool sized = space == TContainerSpace::Written ? WriteZeros(handle, bytes)
                                                       : ::ftruncate(handle, static_cast<off_t>(bytes)) == 0;
  ::close(handle);
  return sized;
}

}  // namespace Bench
