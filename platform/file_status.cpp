/*
 * Turns the system's stat data into TFileStatus. FileStatus asks an open descriptor and PathStatus
 * a path, and both convert through Fill, which runs only on success, so a failure leaves the
 * caller's status untouched. PathTaken and IsRegularFile ask PathStatus without following links.
 */
#include "platform/file_status.h"

#include <sys/stat.h>

#include <cerrno>

namespace Platform {

namespace {

TFileKind KindOf(mode_t mode) {
  if (S_ISREG(mode)) return TFileKind::Regular;
  if (S_ISDIR(mode)) return TFileKind::Folder;
  // stat follows links, so a path asked with TLinks::Follow never has this kind.
  if (S_ISLNK(mode)) return TFileKind::Link;
  return TFileKind::Other;
}

void Fill(const struct stat& from, TFileStatus& status) {
  status.Kind = KindOf(from.st_mode);
  status.Size = from.st_size;
  status.AccessTime = from.st_atim.tv_sec;
  status.ModificationTime = from.st_mtim.tv_sec;
}

}  // namespace

int FileStatus(int handle, TFileStatus& status) {
  struct stat system {};
  if (::fstat(handle, &system) != 0) return errno;
  Fill(system, status);
  return 0;
}

int PathStatus(const std::string& path, TLinks links, TFileStatus& status) {
  struct stat system {};
  const int result = links == TLinks::Follow ? ::stat(path.c_str(), &system) : ::lstat(path.c_str(), &system);
  if (result != 0) return errno;
  Fill(system, status);
  return 0;
}

bool PathTaken(const std::string& path) {
  TFileStatus status;
  const int error = PathStatus(path, TLinks::Refuse, status);
  // A path below a regular file fails with ENOTDIR, for example, and so counts as taken.
  return error == 0 || error != ENOENT;
}

bool IsRegularFile(const std::string& path) {
  TFileStatus status;
  return PathStatus(path, TLinks::Refuse, status) == 0 && status.Kind == TFileKind::Regular;
}

}  // namespace Platform
