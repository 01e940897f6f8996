#include "platform/file_names.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

int RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int MakeFolder(const std::string& path, unsigned permissions) {
  return ::mkdir(path.c_str(), static_cast<mode_t>(permissions)) == 0 ? 0 : errno;
}

}  // namespace Platform
