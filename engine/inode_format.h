#pragma once
// On-disk layout of inodes: the InodeRecord in the inode's own block, the ExtentRecord, the
// ExtentIndexBlock and the ExtentBlocks that hold the extents beyond the first 200. Every
// container depends on these numbers; the integers are little-endian.
#include <cstddef>
#include <cstdint>
#include <span>

namespace EFS::InodeFormat {

inline constexpr uint32_t kMagic = 0x36B7C1BA;

// InodeRecord header, at the start of the inode's block.
inline constexpr size_t kMagicOffset = 0;                 // 4
inline constexpr size_t kNumberOffset = 4;                // 8
inline constexpr size_t kParentOffset = 12;               // 8
inline constexpr size_t kReservedOffset = 20;             // 8, always 0
inline constexpr size_t kSizeOffset = 28;                 // 8
inline constexpr size_t kCreationTimeOffset = 36;         // 4
inline constexpr size_t kModificationTimeOffset = 40;     // 4
inline constexpr size_t kAccessTimeOffset = 44;           // 4
inline constexpr size_t kAttributesOffset = 48;           // 2
inline constexpr size_t kExtentCountOffset = 50;          // 4
inline constexpr size_t kExtensionBlockCountOffset = 54;  // 2
inline constexpr size_t kIndexBlockOffset = 56;           // 8, 0 when there is none
inline constexpr size_t kHeaderSize = 64;

// ExtentRecord.
inline constexpr size_t kExtentFirstBlockOffset = 0;  // 8
inline constexpr size_t kExtentBlockCountOffset = 8;  // 2
inline constexpr size_t kExtentRecordSize = 10;

// The first extents live in the record itself, behind the header; unused entries are zero.
inline constexpr size_t kDirectExtents = 200;
inline constexpr size_t kDirectExtentBytes = kDirectExtents * kExtentRecordSize;
inline constexpr size_t kRecordSize = kHeaderSize + kDirectExtentBytes;

// ExtentIndexBlock: the block numbers of the ExtentBlocks in order, from offset 0.
inline constexpr size_t kIndexEntrySize = 8;
inline constexpr size_t kMaxExtensionBlocks = 512;

// ExtentBlock: a 16-bit record count, then the records.
inline constexpr size_t kExtentBlockCountSize = 2;
inline constexpr size_t kExtentsPerBlock = 400;
inline constexpr size_t kExtentBlockBytes = kExtentBlockCountSize + kExtentsPerBlock * kExtentRecordSize;

inline constexpr size_t kMaxExtents = kDirectExtents + kMaxExtensionBlocks * kExtentsPerBlock;

struct InodeHeader {
  uint32_t magic = kMagic;
  uint64_t number = 0;
  uint64_t parent = 0;
  uint64_t reserved = 0;
  uint64_t size = 0;
  uint32_t creationTime = 0;
  uint32_t modificationTime = 0;
  uint32_t accessTime = 0;
  uint16_t attributes = 0;
  uint32_t extentCount = 0;
  uint16_t extensionBlockCount = 0;
  uint64_t indexBlock = 0;

  bool operator==(const InodeHeader&) const = default;
};

struct ExtentRecord {
  uint64_t firstBlock = 0;
  uint16_t blockCount = 0;

  bool operator==(const ExtentRecord&) const = default;
};

void EncodeHeader(const InodeHeader& header, std::span<uint8_t, kHeaderSize> out);
InodeHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> in);

void EncodeExtentRecord(const ExtentRecord& extent, std::span<uint8_t, kExtentRecordSize> out);
ExtentRecord DecodeExtentRecord(std::span<const uint8_t, kExtentRecordSize> in);

// The record's direct extent area: at most kDirectExtents records, the rest zero.
void EncodeDirectExtents(std::span<const ExtentRecord> extents, std::span<uint8_t, kDirectExtentBytes> out);
ExtentRecord DecodeDirectExtent(std::span<const uint8_t, kDirectExtentBytes> area, size_t index);

// An ExtentBlock of at most kExtentsPerBlock records; returns the bytes it takes.
size_t EncodeExtentBlock(std::span<const ExtentRecord> extents, std::span<uint8_t> out);
uint16_t DecodeExtentBlockCount(std::span<const uint8_t, kExtentBlockBytes> block);
ExtentRecord DecodeExtentBlockRecord(std::span<const uint8_t, kExtentBlockBytes> block, size_t index);

void EncodeIndexEntry(uint64_t blockNumber, std::span<uint8_t, kIndexEntrySize> out);
uint64_t DecodeIndexEntry(std::span<const uint8_t, kIndexEntrySize> in);

// ExtentBlocks an inode of this many extents needs: ceil((count - 200) / 400) above 200, else 0.
size_t ExtensionBlocksFor(size_t extentCount);

}  // namespace EFS::InodeFormat
