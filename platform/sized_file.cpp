/*
 * Creates fully allocated files, works out the size limit for them, and renames one file over
 * another. Creation syncs the file before its folder, so a name made durable stands for a file
 * whose allocation is already on the disk.
 */
#include "platform/sized_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/fat_attributes.h"
#include "platform/folder_sync.h"

namespace Platform {

int CreateAllocatedFile(const std::string& path, uint64_t size, ExistingFile existing, uint32_t fatAttributes) {
  struct stat before {};
  // Stays false for Refuse, where O_EXCL ensures that a successful open made a new file; the
  // clean-up below then removes only that one.
  const bool existed = existing != ExistingFile::Refuse && ::lstat(path.c_str(), &before) == 0;
  const int replacing = existing == ExistingFile::Refuse ? O_EXCL : O_TRUNC;
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | replacing | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (handle < 0) return errno;
  int error = 0;
  // off_t is signed, so a larger size would turn negative in the cast.
  if (size > static_cast<uint64_t>(INT64_MAX)) {
    error = EFBIG;
  } else if (size > 0) {
    // posix_fallocate returns its error instead of setting errno.
    error = ::posix_fallocate(handle, 0, static_cast<off_t>(size));
  }
  if (error == 0 && ::fsync(handle) != 0) error = errno;
  if (error == 0 && fatAttributes != 0) AddFatAttributes(handle, fatAttributes);
  ::close(handle);
  if (error != 0) {
    if (!existed || existing != ExistingFile::ReplaceKeepingOnFailure) ::unlink(path.c_str());
    return error;
  }
  return SyncFolder(FolderOf(path));
}

std::optional<uint64_t> MaxFileSize(const std::string& folder) {
  std::optional<uint64_t> limit;
  // pathconf returns -1 both for "no limit" and for a failure; only errno, cleared beforehand,
  // tells them apart.
  errno = 0;
  const long bits = ::pathconf(folder.c_str(), _PC_FILESIZEBITS);
  // For example, 33 bits give 4294967295 bytes. From 64 bits on the limit is fixed, as the shift
  // would outgrow its type.
  if (bits > 0) {
    // Sizes are signed: n bits hold at most 2^(n-1) - 1 bytes.
    limit = bits >= 64 ? static_cast<uint64_t>(INT64_MAX) : (uint64_t{1} << (bits - 1)) - 1;
  } else if (errno != 0) {
    return std::nullopt;
  }
  struct rlimit resource {};
  if (::getrlimit(RLIMIT_FSIZE, &resource) == 0 && resource.rlim_cur != RLIM_INFINITY) {
    const auto processLimit = static_cast<uint64_t>(resource.rlim_cur);
    // The smaller limit wins; without one from the file system, the process's own stands alone.
    if (!limit || processLimit < *limit) limit = processLimit;
  }
  return limit;
}

int ReplaceFile(const std::string& source, const std::string& target) {
  // rename works only within one file system and otherwise fails with EXDEV, leaving the target
  // untouched.
  if (::rename(source.c_str(), target.c_str()) != 0) return errno;
  return SyncFolder(FolderOf(target));
}

}  // namespace Platform
