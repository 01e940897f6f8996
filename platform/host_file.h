#pragma once
// Doors to the host's files that the Windows file functions gave for free: opening with the
// program's own flags, unbuffered opening, whole reads and writes at an offset and at the file's
// own position, the times of a file, the creation time, and the free space of a disk.
// Every function reports a failure by its errno value: 0 is success.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace Platform {

// What an opening asks for besides reading. Every descriptor is closed on exec.
enum TOpenFlag : unsigned {
  kOpenRead = 0,
  kOpenWrite = 1,       // reading and writing
  kOpenSyncWrites = 2,  // every write reaches the disk before it returns
  kOpenNoLink = 4,      // a link in the last place of the path is refused, never followed
  kOpenNoWait = 8,      // a FIFO or a device put there never blocks the opening nor becomes the terminal
};

// The descriptor, or -1 with errno telling why.
int OpenFile(const std::string& path, unsigned flags);

// Makes everything written to the open file durable: 0 or the errno of the failure.
int SyncFile(int handle);

// Starts writing the bytes of the range to the disk without waiting for them, so that a later
// SyncFile has less left to wait for. Only a hint: 0, or the errno where the system refuses it.
int StartWriteback(int handle, int64_t offset, uint64_t count);

// Writes the open file's dirty pages out and drops all its pages from the system's cache, so
// that the next read of it comes from the disk: 0 or the errno of the failure.
int DropCachedPages(int handle);

// Asks the system to start reading the whole open file into its cache without waiting for it, so
// that a later read finds it there. Only a hint: 0, or the errno where the system refuses it.
int StartReading(int handle);

// Closes a descriptor: 0, or the errno of the close (a late write error of a network disk).
int CloseFile(int handle);

// An open file and whether its writes bypass the system's cache.
struct TUnbufferedOpen {
  int handle = -1;
  bool direct = false;
};

// Opens with O_DIRECT; where the file system refuses it (tmpfs), opens again without it and
// with O_DSYNC, so that every write still reaches the disk before it returns. On failure the
// handle is -1 and errno tells why.
TUnbufferedOpen OpenUnbuffered(const std::string& path, unsigned flags);

// Seconds since 1970 at which the open file was created, where its file system records it.
std::optional<int64_t> FileBirthTime(int handle);

// Sets the access and modification times of the open file, in seconds since 1970.
int SetFileTimes(int handle, int64_t access, int64_t modification);
// Read-only takes every write permission away; writable gives the owner's back. 0 or the errno.
int SetFileWritable(int handle, bool writable);

// Bytes an ordinary user may still write on the disk that holds the folder; errno on failure.
std::optional<uint64_t> DiskFreeBytes(const std::string& folder);

// Moves all count bytes at offset: 0, or the errno of the failure. A transfer the system ends
// early (end of file, full disk) is a failure as well: ENODATA for a read, ENOSPC for a write.
int ReadFully(int handle, void* data, size_t count, int64_t offset);
int WriteFully(int handle, const void* data, size_t count, int64_t offset);

// One read from the file's own position, as the system gives it (a read is retried when a
// signal interrupts it): the bytes read, 0 at the end, or kReadFailed with errno telling why.
inline constexpr size_t kReadFailed = static_cast<size_t>(-1);
size_t ReadAvailable(int handle, void* data, size_t count);

// Reads from the file's own position until count bytes or the end: the bytes read. A failure
// ends the read early; errno tells it apart from the end when the result is short.
size_t ReadAtPosition(int handle, void* data, size_t count);
// Writes all count bytes at the file's own position: 0 or the errno of the failure (ENOSPC when
// the system takes nothing more).
int WriteAtPosition(int handle, const void* data, size_t count);
// The bytes between the file's own position and its end; 0 when either cannot be told.
uint64_t BytesAfterPosition(int handle);

}  // namespace Platform
