#pragma once
// Doors to the host's files that the Windows file functions gave for free: unbuffered opening,
// the creation time, the free space of a disk, and writing all of a buffer.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// An open file and whether its writes bypass the system's cache.
struct TUnbufferedOpen {
  int handle = -1;
  bool direct = false;
};

// Opens with O_DIRECT; where the file system refuses it (tmpfs), opens again without it and
// with O_DSYNC, so that every write still reaches the disk before it returns. On failure the
// handle is -1 and errno tells why.
TUnbufferedOpen OpenUnbuffered(const std::string& path, int flags);

// Seconds since 1970 at which the open file was created, where its file system records it.
std::optional<int64_t> FileBirthTime(int handle);

// Bytes an ordinary user may still write on the disk that holds the folder; errno on failure.
std::optional<uint64_t> DiskFreeBytes(const std::string& folder);

// Moves all count bytes at offset: 0, or the errno of the failure. A transfer the system ends
// early (end of file, full disk) is a failure as well.
int WriteFully(int handle, const void* data, size_t count, int64_t offset);

}  // namespace Platform
