/*
 * Works out the smallest and largest safe from the layout of the engine, the audit log and the
 * figures of the disk. Counting is done in blocks and bytes as unsigned 64-bit values; whole
 * megabytes appear only at the edges, with the minimum rounded up and the maximum down so that
 * neither promises too much.
 */
#include "app/session/safe_size.h"

#include <algorithm>
#include <limits>

#include "engine/bitmap_format.h"
#include "engine/superblock_format.h"
#include "fileman/audit_log_format.h"
#include "platform/host_file.h"
#include "platform/sized_file.h"

namespace {

constexpr uint64_t kMiB = 1024 * 1024;
constexpr uint64_t kBlock = EFS::SuperblockFormat::kBlockSize;
// Two superblocks, the root folder, both level folders (an inode block and a directory block
// each), and the audit log's inode and extent blocks.
constexpr uint64_t kFixedBlocks = 2 + 2 + 4 + 8;

// Rounds up: with a divisor of 4096, 4096 gives 1 and 4097 gives 2.
uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

uint64_t BitmapBlocksFor(uint64_t totalBlocks) { return CeilDiv(EFS::BitmapFormat::ByteSizeFor(totalBlocks), kBlock); }

int ClampToInt(uint64_t value) { return static_cast<int>(std::min<uint64_t>(value, std::numeric_limits<int>::max())); }

}  // namespace

TDiskRoom QueryDiskRoom(const QString& folder) {
  const std::string path = folder.toStdString();
  TDiskRoom room;
  room.freeBytes = Platform::DiskFreeBytes(path).value_or(0);
  room.maxFileBytes = Platform::MaxFileSize(path).value_or(std::numeric_limits<uint64_t>::max());
  return room;
}

uint64_t EngineMaxContainerBytes() {
  // Each bitmap stream holds at most kMaxBitmapBlocks blocks of bits, a bit per block.
  const uint64_t maxBlocks = EFS::SuperblockFormat::kMaxBitmapBlocks * kBlock * 8;
  // One bit describes one block, so with 4096-byte blocks a single bitmap block covers 32768
  // blocks, or 128 MiB.
  return maxBlocks * kBlock;
}

int MinimumSafeMegabytes() {
  const uint64_t logBlocks = CeilDiv(AuditLogFormat::kFileSize, kBlock);
  uint64_t needed = kFixedBlocks + EFS::SuperblockFormat::kJournalBlocks + logBlocks;
  // There are two bitmap streams, each sized for the structures counted so far plus the blocks
  // promised to the user's files.
  needed += 2 * BitmapBlocksFor(needed + kMinimumUsableBytes / kBlock);
  return ClampToInt(CeilDiv(needed * kBlock + kMinimumUsableBytes, kMiB));
}

// A negative count becomes 0 before the cast, which would otherwise turn -1 into a huge size.
uint64_t SafeBytesOf(int megabytes) { return static_cast<uint64_t>(std::max(megabytes, 0)) * kMiB / kBlock * kBlock; }

TSizeRange SafeSizeRange(const TDiskRoom& room, uint64_t currentContainerBytes) {
  uint64_t largest = room.freeBytes;
  // Stops at the largest value instead of wrapping, as a wrapped sum would offer a tiny maximum.
  largest = largest > std::numeric_limits<uint64_t>::max() - currentContainerBytes
                ? std::numeric_limits<uint64_t>::max()
                : largest + currentContainerBytes;
  largest = std::min({largest, room.maxFileBytes, EngineMaxContainerBytes()});
  // On a full disk the maximum can fall below the minimum; IsUsable() then tells the caller that
  // no size fits.
  return {MinimumSafeMegabytes(), ClampToInt(largest / kMiB)};
}
