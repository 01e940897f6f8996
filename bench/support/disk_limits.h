#pragma once
// The disk limits of one run, measured on a file of the container's folder that is written out
// first, so every transfer lands on blocks the file already holds, opened as the container opens
// its own (unbuffered where the file system allows it, written through). Writes end with a
// flush, and reads never come from the page cache.
#include <cstdint>
#include <string>

namespace Bench {

// The engine moves metadata blocks one at a time, on the transfer thread of its scheduler.
inline constexpr unsigned kMetadataQueueDepth = 1;

struct TDiskLimits {
  double writeMiBs = 0;        // long runs written through, at the best transfer size and queue depth
  double readMiBs = 0;         // long runs read, at the best transfer size and queue depth
  double randomReadIops = 0;   // 4 KiB at random places, kMetadataQueueDepth at once
  double randomWriteIops = 0;  // 4 KiB written through at random places, kMetadataQueueDepth at once
};

// Some disks move several transfers at once faster than one at a time, others the other way round.
inline constexpr unsigned kStreamQueueDepths[] = {1, 2, 4, 8};
// The reads of a copy out of a container: as many under way as the engine's readers take.
inline constexpr unsigned kCopyReadQueueDepth = 8;

// Measures on a file of bytes at path (made and removed here); 0 for what could not be measured.
TDiskLimits MeasureDiskLimits(const std::string& path, uint64_t bytes = uint64_t{256} << 20);
// The better of each limit: a disk whose rate drifts within a run is measured again beside the
// figures it bounds, and what it did at best near them counts.
TDiskLimits BestOf(const TDiskLimits& one, const TDiskLimits& other);

// The disk reading a written file at readPath (4 MiB transfers, kCopyReadQueueDepth at once,
// none from the page cache) while it writes as many bytes to a new file at writePath (4 MiB
// transfers past the cache, then synced), as a copy out of a container moves every byte both
// ways on one disk: the bytes of one side over the time both take, the best of two rounds at
// each of kStreamQueueDepths for the writes, in MiB/s. The file at readPath must hold the bytes;
// the new file is removed. 0 where it could not be measured.
double MeasureReadWhileWriting(const std::string& readPath, const std::string& writePath, uint64_t bytes);

// Drops the file's pages from the page cache, after syncing them, so that the next read of it
// comes from the disk.
bool DropCachedPages(const std::string& path);

}  // namespace Bench
