#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

TUnbufferedOpen OpenUnbuffered(const std::string& path, int flags) {
  TUnbufferedOpen result;
  result.handle = ::open(path.c_str(), flags | O_DIRECT);
  result.direct = result.handle >= 0;
  if (result.handle < 0 && errno == EINVAL) result.handle = ::open(path.c_str(), flags | O_DSYNC);
  return result;
}

std::optional<int64_t> FileBirthTime(int handle) {
  struct statx status {};
  if (::statx(handle, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0) return std::nullopt;
  if (!(status.stx_mask & STATX_BTIME)) return std::nullopt;
  return status.stx_btime.tv_sec;
}

std::optional<uint64_t> DiskFreeBytes(const std::string& folder) {
  struct statvfs status {};
  if (::statvfs(folder.c_str(), &status) != 0) return std::nullopt;
  return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

int WriteFully(int handle, const void* data, size_t count, int64_t offset) {
  auto* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const ssize_t done = ::pwrite(handle, bytes, count, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return ENOSPC;
    bytes += done;
    count -= static_cast<size_t>(done);
    offset += done;
  }
  return 0;
}

}  // namespace Platform
