/*
 * Picks a place for the user's private folder, then makes and verifies it, and separately builds
 * whole chains of folders. The private folder is opened first and examined through its descriptor,
 * so the owner check and the mode change concern the same folder even if the path is changed
 * meanwhile. MakeFolders has no such checks of owner or mode.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/raii.h"

namespace Platform {

namespace {

constexpr mode_t kOwnerOnly = 0700;

bool IsUsableFolder(const char* path) {
  struct stat status {};
  return path && *path && ::stat(path, &status) == 0 && S_ISDIR(status.st_mode);
}

// Makes the folder when missing, and checks that it is the user's own real folder before it
// closes it to everybody else: a folder or link put there by another user is refused.
int OpenPrivateFolder(const std::string& path) {
  if (::mkdir(path.c_str(), kOwnerOnly) != 0 && errno != EEXIST) return errno;
  const TSysHandleRAII folder(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (folder.Handle() < 0) {
    // Saved because lstat may overwrite errno. O_DIRECTORY with O_NOFOLLOW can report a link as
    // ENOTDIR, so lstat singles that case out and it is answered with EACCES.
    const int error = errno;
    struct stat entry {};
    return ::lstat(path.c_str(), &entry) == 0 && S_ISLNK(entry.st_mode) ? EACCES : error;
  }
  struct stat status {};
  if (::fstat(folder.Handle(), &status) != 0) return errno;
  if (status.st_uid != ::geteuid()) return EACCES;
  // The mask keeps the set-id and sticky bits in the comparison, so an existing 0755 or 02700 is
  // brought to 0700.
  if ((status.st_mode & 07777) != kOwnerOnly && ::fchmod(folder.Handle(), kOwnerOnly) != 0) return errno;
  return 0;
}

}  // namespace

std::optional<std::string> PrivateTempFolder() {
  std::string path;
  // This choice is final: if the private folder cannot be made here, TMPDIR is not tried. Below a
  // shared /tmp the user id in the name keeps users apart.
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); IsUsableFolder(runtime)) {
    path = std::string(runtime) + "/kelvane";
  } else {
    const char* temporary = std::getenv("TMPDIR");
    path = std::string(IsUsableFolder(temporary) ? temporary : "/tmp") + "/kelvane-" + std::to_string(::geteuid());
  }
  if (const int error = OpenPrivateFolder(path)) {
    // Set again because closing the descriptor on the way out may have changed errno.
    errno = error;
    return std::nullopt;
  }
  return path;
}

int MakeFolders(const std::string& path) {
  // Starting at 1 skips a leading slash: "/a/b" makes "/a", then "/a/b".
  for (size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    const std::string folder = path.substr(0, end);
    if (!folder.empty() && ::mkdir(folder.c_str(), kOwnerOnly) != 0 && errno != EEXIST) return errno;
    if (end == std::string::npos) break;
  }
  // mkdir reports EEXIST for a plain file too, so only this check shows that the path ended as a
  // folder.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  return S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
}

}  // namespace Platform
