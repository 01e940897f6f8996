#pragma once
// Layout of the container's first blocks. Block 0 holds the 148-byte superblock and, behind
// it, the master key wrapped under the passphrase; in a container of version 3, block 1 holds
// a copy of both. Both blocks are stored in plain; every other block is encrypted. Every
// container depends on these numbers; the integers are little-endian.
#include <cstddef>
#include <cstdint>

namespace EFS::SuperblockFormat {

inline constexpr size_t kImageSize = 148;

// Offsets within the superblock image, with their widths.
inline constexpr size_t kLeadingZeroOffset = 0;     // 8, not interpreted
inline constexpr size_t kSignature1Offset = 8;      // 4
inline constexpr size_t kBlockSizeOffset = 12;      // 2
inline constexpr size_t kTotalBlocksOffset = 14;    // 8
inline constexpr size_t kFreeBlocksOffset = 22;     // 8
inline constexpr size_t kFreeBytesOffset = 30;      // 8
inline constexpr size_t kSignature2Offset = 38;     // 4
inline constexpr size_t kBlockBitmapOffset = 42;    // 8, first block of the block bitmap's stream
inline constexpr size_t kInodeBitmapOffset = 50;    // 8, first block of the inode bitmap's stream
inline constexpr size_t kBitmapBlocksOffset = 58;   // 1, blocks of each bitmap stream
inline constexpr size_t kRootInodeOffset = 59;      // 8
inline constexpr size_t kJournalStartOffset = 67;   // 8
inline constexpr size_t kJournalBlocksOffset = 75;  // 8
inline constexpr size_t kReserved83Offset = 83;     // 8, not interpreted
inline constexpr size_t kMountedOffset = 91;        // 1, 1 from format or mount until a clean unmount
inline constexpr size_t kSignature3Offset = 92;     // 4
inline constexpr size_t kVersionOffset = 96;        // 2
inline constexpr size_t kReserved98Offset = 98;     // 4, not interpreted
inline constexpr size_t kSignature4Offset = 102;    // 4
inline constexpr size_t kRandom106Offset = 106;     // 10 random bytes, not interpreted
inline constexpr size_t kRandom106Size = 10;
inline constexpr size_t kRandom116Offset = 116;  // 32 random bytes, not interpreted
inline constexpr size_t kRandom116Size = 32;

inline constexpr uint32_t kSignature1 = 0x0F734424;
inline constexpr uint32_t kSignature2 = 0x21FC710D;
inline constexpr uint32_t kSignature3 = 0x3A6B2E6B;
inline constexpr uint32_t kSignature4 = 0x2F2815ED;

// Every container formatted now; a version above 2 keeps the backup copy in block 1.
inline constexpr uint16_t kCurrentVersion = 3;
inline constexpr uint16_t kFirstVersionWithBackup = 3;
inline constexpr uint64_t kSuperblockBlock = 0;
inline constexpr uint64_t kBackupSuperblockBlock = 1;

// Older superblocks end early and their wrapped key follows at once: a version-1 superblock
// has no signature 3, a 102-byte one no signature 4.
inline constexpr size_t kVersion1ImageSize = 92;
inline constexpr size_t kVersion2ImageSize = 102;
inline constexpr uint16_t kVersion1 = 1;

// The wrapped master key: a 16-bit length, then the key encrypted under the passphrase.
inline constexpr size_t kWrappedKeyLengthSize = 2;
inline constexpr uint16_t kWrappedKeySize = 32;

// The only block size a container is mounted with, and the journal's size at format.
inline constexpr uint16_t kBlockSize = 4096;
inline constexpr uint64_t kJournalBlocks = 1024;
// The bitmap-stream length is one byte.
inline constexpr uint64_t kMaxBitmapBlocks = 255;

}  // namespace EFS::SuperblockFormat
