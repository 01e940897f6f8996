/*
 * Syncs a folder, so that a rename in it outlasts a crash, and finds a path's folder.
 */
#include "platform/folder_sync.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/raii.h"

namespace Platform {

int SyncFolder(const std::string& folder) {
  const TSysHandleRAII handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // A folder this user may not read counts as synced, as does one whose fsync gives EINVAL.
  if (handle.Handle() < 0) return errno == EACCES ? 0 : errno;
  if (::fsync(handle.Handle()) != 0 && errno != EINVAL) return errno;
  return 0;
}

std::string FolderOf(const std::string& path) {
  // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace Platform
