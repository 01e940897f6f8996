/*
 * Thin wrappers over Linux file calls that turn their varied ways of failing into one convention:
 * mostly an errno value as the result, or an empty optional or a marker value where data is
 * returned. The program's open flags pass through one translation shared by both ways of opening,
 * and O_CREAT is not part of it, so neither makes a missing file. Transfers come in two families:
 * those given an offset leave the file's position alone, the others advance it. Each transfer loop
 * retries after EINTR and resumes after a partial transfer.
 */
#include "platform/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>

namespace Platform {

namespace {

// For example, flags 5 (kOpenWrite and kOpenNoLink) become O_RDWR, O_CLOEXEC and O_NOFOLLOW.
int SystemFlags(unsigned flags) {
  int result = (flags & kOpenWrite ? O_RDWR : O_RDONLY) | O_CLOEXEC;
  if (flags & kOpenSyncWrites) result |= O_DSYNC;
  if (flags & kOpenNoLink) result |= O_NOFOLLOW;
  if (flags & kOpenNoWait) result |= O_NONBLOCK | O_NOCTTY;
  return result;
}

}  // namespace

int OpenFile(const std::string& path, unsigned flags) { return ::open(path.c_str(), SystemFlags(flags)); }

int SyncFile(int handle) { return ::fsync(handle) == 0 ? 0 : errno; }

int StartWriteback(int handle, int64_t offset, uint64_t count) {
  // SYNC_FILE_RANGE_WRITE alone neither waits nor writes metadata, so success says nothing about
  // durability. A count of 0 means up to the end of the file.
  const int done =
      ::sync_file_range(handle, static_cast<off_t>(offset), static_cast<off_t>(count), SYNC_FILE_RANGE_WRITE);
  return done == 0 ? 0 : errno;
}

int DropCachedPages(int handle) {
  // Only clean pages can be dropped, so the dirty ones have to be written out first.
  if (::fdatasync(handle) != 0) return errno;
  // posix_fadvise returns its error number instead of setting errno; offset 0 with length 0 covers
  // the whole file.
  return ::posix_fadvise(handle, 0, 0, POSIX_FADV_DONTNEED);
}

int StartReading(int handle) { return ::posix_fadvise(handle, 0, 0, POSIX_FADV_WILLNEED); }

// Not retried on EINTR: Linux has released the descriptor by then, and a second close could hit
// one that another thread has just opened.
int CloseFile(int handle) { return ::close(handle) == 0 ? 0 : errno; }

TUnbufferedOpen OpenUnbuffered(const std::string& path, unsigned flags) {
  const int systemFlags = SystemFlags(flags);
  TUnbufferedOpen result;
  result.handle = ::open(path.c_str(), systemFlags | O_DIRECT);
  result.direct = result.handle >= 0;
  // Only EINVAL leads to the second attempt; after another error, such as ENOENT, the handle stays
  // -1 and errno is that of the first open. The direct flag stays false here, which tells the
  // caller that O_DIRECT's alignment rules do not apply.
  if (result.handle < 0 && errno == EINVAL) result.handle = ::open(path.c_str(), systemFlags | O_DSYNC);
  return result;
}

std::optional<int64_t> FileBirthTime(int handle) {
  struct statx status {};
  if (::statx(handle, "", AT_EMPTY_PATH, STATX_BTIME, &status) != 0) return std::nullopt;
  // statx succeeds even where no creation time is recorded; only the returned mask tells whether
  // the field was filled in.
  if (!(status.stx_mask & STATX_BTIME)) return std::nullopt;
  return status.stx_btime.tv_sec;
}

int SetFileTimes(int handle, int64_t access, int64_t modification) {
  // futimens expects the access time first. The zero nanoseconds drop any fraction of a second the
  // file had.
  const timespec times[2] = {{access, 0}, {modification, 0}};
  return ::futimens(handle, times) == 0 ? 0 : errno;
}

int SetFileWritable(int handle, bool writable) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return errno;
  const mode_t current = status.st_mode & 07777;
  // Read-only turns 0664 into 0444, and writable then gives 0644: the group's write permission
  // does not come back.
  const mode_t wanted = writable ? current | S_IWUSR : current & ~mode_t{S_IWUSR | S_IWGRP | S_IWOTH};
  // Without a difference no fchmod is made, so a caller who may not change the mode still succeeds
  // when it is already right.
  if (wanted != current && ::fchmod(handle, wanted) != 0) return errno;
  return 0;
}

std::optional<uint64_t> DiskFreeBytes(const std::string& folder) {
  struct statvfs status {};
  if (::statvfs(folder.c_str(), &status) != 0) return std::nullopt;
  // f_bavail leaves out the blocks reserved for root and counts in units of f_frsize: 1000 blocks
  // of 4096 bytes give 4096000. The cast comes first so that the product is computed in 64 bits.
  return static_cast<uint64_t>(status.f_bavail) * status.f_frsize;
}

// If 10 bytes are wanted at offset 100 and pread gives 4, the next round asks for 6 at offset 104.
// On failure the buffer keeps what had already arrived.
int ReadFully(int handle, void* data, size_t count, int64_t offset) {
  auto* bytes = static_cast<uint8_t*>(data);
  while (count > 0) {
    const ssize_t done = ::pread(handle, bytes, count, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return ENODATA;
    bytes += done;
    count -= static_cast<size_t>(done);
    offset += done;
  }
  return 0;
}

int WriteFully(int handle, const void* data, size_t count, int64_t offset) {
  auto* bytes = static_cast<const uint8_t*>(data);
  while (count > 0) {
    const ssize_t done = ::pwrite(handle, bytes, count, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Nothing written and no error would otherwise repeat this loop forever. The parts written
    // before a failure stay in the file.
    if (done == 0) return ENOSPC;
    bytes += done;
    count -= static_cast<size_t>(done);
    offset += done;
  }
  return 0;
}

size_t ReadAvailable(int handle, void* data, size_t count) {
  for (;;) {
    const ssize_t done = ::read(handle, data, count);
    // Fewer bytes than asked for is a normal result here, not the end. A count of 0 also gives 0,
    // so callers must not take that for the end.
    if (done >= 0) return static_cast<size_t>(done);
    if (errno != EINTR) return kReadFailed;
  }
}

size_t ReadAtPosition(int handle, void* data, size_t count) {
  auto* bytes = static_cast<uint8_t*>(data);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or an error that leaves the read short
    done += static_cast<size_t>(n);
  }
  return done;
}

// The system moves the position with each partial write, so after a failure it stands behind the
// bytes that were taken.
int WriteAtPosition(int handle, const void* data, size_t count) {
  auto* bytes = static_cast<const uint8_t*>(data);
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(handle, bytes + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

uint64_t BytesAfterPosition(int handle) {
  struct stat info {};
  const off_t position = ::lseek(handle, 0, SEEK_CUR);
  // A pipe has no position and gives 0 here, as does a position beyond the end, where the
  // subtraction would turn negative. With size 1000 and position 200 the result is 800.
  if (::fstat(handle, &info) != 0 || position < 0 || info.st_size < position) return 0;
  return static_cast<uint64_t>(info.st_size - position);
}

}  // namespace Platform
