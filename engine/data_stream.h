#pragma once
// A run of consecutive container blocks addressed as one byte range. File data, directories,
// inode records, bitmaps, the journal and the superblock are all read and written through one.
#include <cstdint>

namespace EFS {

enum TStreamFlags : uint8_t {
  // Each block written reaches the container before the write returns.
  sfWriteThrough = 1,
  // Blocks are fetched and released through the journal's transaction copies.
  sfJournaled = 2,
  // Blocks read or written are never evicted from the block cache.
  sfKeep = 4,
  // Blocks of the layout the format reserved (the superblocks, the journal): a write never takes
  // one into use, and one that the block bitmap marks free is damage.
  sfReserved = 8,
};

// The longest stream: its block count is 16 bits and 0xFFFF is never handed out.
inline constexpr uint16_t kMaxStreamBlocks = 0xFFFE;

// A plain record owned by whoever asked for it; the block manager's CloseStream frees it.
struct TDataStream {
  uint64_t FirstBlock = 0;
  uint16_t BlockCount = 0;
  uint64_t Position = 0;  // byte position within the stream
  uint8_t Flags = 0;
};

}  // namespace EFS
