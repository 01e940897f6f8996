#include "platform/process/instance_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <optional>

#include "platform/file_lock.h"
#include "platform/private_folder.h"
#include "platform/system_error_text.h"
#include "platform/wide_string.h"

namespace Platform {

namespace {

constexpr std::size_t kMaxHexedBytes = 100;  // file names stay far below 255 bytes

InstanceLock Failure(const std::string& path, int code) {
  return {LockOutcome::Failed, path, path + ": " + SystemErrorMessage(code)};
}

bool IsWritableFolder(const char* path) {
  struct stat status {};
  return ::stat(path, &status) == 0 && S_ISDIR(status.st_mode) && ::access(path, W_OK | X_OK) == 0;
}

// Opens an existing lock file, else makes it. In a shared sticky folder another user's file may
// be opened for reading only, which is all flock needs.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return fd;
    fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
      ::fchmod(fd, 0644);  // past the umask, so that other users can lock it too
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

}  // namespace

InstanceLock TakeLockFile(const std::string& path) {
  const int fd = OpenLockFile(path);
  if (fd < 0) return Failure(path, errno);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    const int code = errno ? errno : EINVAL;
    ::close(fd);
    return Failure(path, S_ISREG(status.st_mode) ? code : EINVAL);
  }
  if (const int code = LockExclusive(fd)) {
    ::close(fd);
    if (code == EWOULDBLOCK) return {LockOutcome::HeldElsewhere, path, {}};
    return Failure(path, code);
  }
  // The descriptor stays open, and the lock held, until the process ends.
  return {LockOutcome::Acquired, path, {}};
}

InstanceLock TakeApplicationLock() {
  std::string folder;
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && IsWritableFolder(runtime)) {
    folder = runtime;
  } else if (const std::optional<std::string> own = PrivateTempFolder()) {
    folder = *own;
  } else {
    return Failure("KelvaneAppMutex", errno);
  }
  return TakeLockFile(folder + "/KelvaneAppMutex.lock");
}

std::string DeviceLockFileName(std::u16string_view serial) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const std::string bytes = ToUtf8(serial);
  std::string name = "kelvane-Global-";
  for (std::size_t i = 0; i < bytes.size() && i < kMaxHexedBytes; ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    name.push_back(kDigits[byte >> 4]);
    name.push_back(kDigits[byte & 15]);
  }
  if (bytes.size() > kMaxHexedBytes) {
    // A serial too long to spell out keeps its rest apart by a hash (FNV-1a, 64 bits).
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : bytes) hash = (hash ^ byte) * 1099511628211ull;
    name.push_back('-');
    for (int shift = 60; shift >= 0; shift -= 4) name.push_back(kDigits[(hash >> shift) & 15]);
  }
  return name + ".lock";
}

InstanceLock TakeDeviceLock(std::u16string_view serial) {
  const char* folder = IsWritableFolder("/run/lock") ? "/run/lock" : "/tmp";
  return TakeLockFile(std::string(folder) + "/" + DeviceLockFileName(serial));
}

}  // namespace Platform
