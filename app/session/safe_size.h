#pragma once
// How large a safe may be: at least what the file system's own structures, the audit log and the
// two level folders take plus room for the user's files; at most what the disk can still give,
// what its file system allows in one file and what the engine's bitmaps can describe.
// Sizes reach the user in whole megabytes (MiB) and the disk in multiples of the block size.
#include <QString>
#include <cstdint>

// What a disk folder offers for a new container file.
struct TDiskRoom {
  uint64_t freeBytes = 0;     // what an ordinary user may still write
  uint64_t maxFileBytes = 0;  // the largest single file; UINT64_MAX when unlimited or unknown
};

// Asks the system about the disk of an existing folder; an unanswered free-space query counts as
// no room at all.
TDiskRoom QueryDiskRoom(const QString& folder);

// The largest container the engine formats and mounts.
uint64_t EngineMaxContainerBytes();
// The smallest safe worth making: the layout, the journal, the audit log and the level folders
// take about 9 MiB of it, and at least kMinimumUsableBytes stay free for files.
inline constexpr uint64_t kMinimumUsableBytes = 4 * 1024 * 1024;
int MinimumSafeMegabytes();

// Megabytes to bytes, rounded down to a whole number of blocks.
uint64_t SafeBytesOf(int megabytes);

// The sizes the size page may offer. When the container is replaced, the bytes of the current
// one count as free (the new file can take its place).
struct TSizeRange {
  int minimumMB = 0;
  int maximumMB = 0;
  bool IsUsable() const { return maximumMB >= minimumMB; }
};
TSizeRange SafeSizeRange(const TDiskRoom& room, uint64_t currentContainerBytes);
