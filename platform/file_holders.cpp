#include "platform/file_holders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "platform/raii.h"

namespace Platform {

namespace {

struct TCloseFolder {
  void operator()(DIR* folder) const { ::closedir(folder); }
};
using TFolderList = std::unique_ptr<DIR, TCloseFolder>;

bool IsNumber(const char* name) {
  if (!*name) return false;
  for (; *name; ++name) {
    if (*name < '0' || *name > '9') return false;
  }
  return true;
}

bool AnyFdLeadsTo(const std::string& fdFolder, dev_t device, ino_t inode) {
  const TFolderList fds(::opendir(fdFolder.c_str()));
  if (!fds) return false;
  while (const dirent* entry = ::readdir(fds.get())) {
    if (!IsNumber(entry->d_name)) continue;
    struct stat status {};
    // stat follows the descriptor's link to the open file itself, whatever its name is now.
    if (::stat((fdFolder + "/" + entry->d_name).c_str(), &status) == 0 && status.st_dev == device &&
        status.st_ino == inode) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool IsOpenByAnyProcess(const std::string& path) {
  struct stat target {};
  if (::stat(path.c_str(), &target) != 0) return false;
  const TFolderList processes(::opendir("/proc"));
  if (!processes) return false;
  while (const dirent* entry = ::readdir(processes.get())) {
    if (IsNumber(entry->d_name) &&
        AnyFdLeadsTo(std::string("/proc/") + entry->d_name + "/fd", target.st_dev, target.st_ino)) {
      return true;
    }
  }
  return false;
}

int CheckFileNotHeld(const std::string& path) {
  {
    const TSysHandleRAII file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Handle() < 0) return errno;
    // A write lease is granted only while no other open file of it exists anywhere.
    if (::fcntl(file.Handle(), F_SETLEASE, F_WRLCK) == 0) {
      ::fcntl(file.Handle(), F_SETLEASE, F_UNLCK);
      return 0;
    }
    if (errno == EAGAIN) return EBUSY;
  }
  // No lease here (the file system, the rights or the system's settings refuse it); the own
  // descriptor is closed before the process table is asked.
  return IsOpenByAnyProcess(path) ? EBUSY : 0;
}

}  // namespace Platform
