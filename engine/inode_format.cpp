/*
 * Converts inode records, extent lists and index entries between memory and their on-disk bytes.
 * Fields are placed one by one at fixed offsets, so the padding and byte order of the in-memory
 * structs never reach the disk. An inode's first 200 extents go through the direct-extent
 * functions and later ones through the ExtentBlock functions; both share the same 10-byte record
 * codec. Decoding returns what is stored without judging it, and index limits are checked by
 * assert alone, which is absent when NDEBUG is defined.
 */
#include "engine/inode_format.h"

#include <algorithm>
#include <cassert>

#include "engine/little_endian.h"

namespace EFS::InodeFormat {

// The integer width in each store must match the gap to the next offset: the 8-byte number at 4
// ends where parent begins at 12. A wider store would overwrite its neighbour.
void EncodeHeader(const InodeHeader& header, std::span<uint8_t, kHeaderSize> out) {
  uint8_t* p = out.data();
  StoreLittleEndian<uint32_t>(p + kMagicOffset, header.magic);
  StoreLittleEndian<uint64_t>(p + kNumberOffset, header.number);
  StoreLittleEndian<uint64_t>(p + kParentOffset, header.parent);
  StoreLittleEndian<uint64_t>(p + kReservedOffset, header.reserved);
  StoreLittleEndian<uint64_t>(p + kSizeOffset, header.size);
  StoreLittleEndian<uint32_t>(p + kCreationTimeOffset, header.creationTime);
  StoreLittleEndian<uint32_t>(p + kModificationTimeOffset, header.modificationTime);
  StoreLittleEndian<uint32_t>(p + kAccessTimeOffset, header.accessTime);
  StoreLittleEndian<uint16_t>(p + kAttributesOffset, header.attributes);
  StoreLittleEndian<uint32_t>(p + kExtentCountOffset, header.extentCount);
  StoreLittleEndian<uint16_t>(p + kExtensionBlockCountOffset, header.extensionBlockCount);
  StoreLittleEndian<uint64_t>(p + kIndexBlockOffset, header.indexBlock);
}

// The magic is returned as read, not compared with kMagic, so recognising a valid record is left
// to the caller, as are the limits on the extent counts.
InodeHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> in) {
  const uint8_t* p = in.data();
  InodeHeader header;
  header.magic = LoadLittleEndian<uint32_t>(p + kMagicOffset);
  header.number = LoadLittleEndian<uint64_t>(p + kNumberOffset);
  header.parent = LoadLittleEndian<uint64_t>(p + kParentOffset);
  header.reserved = LoadLittleEndian<uint64_t>(p + kReservedOffset);
  header.size = LoadLittleEndian<uint64_t>(p + kSizeOffset);
  header.creationTime = LoadLittleEndian<uint32_t>(p + kCreationTimeOffset);
  header.modificationTime = LoadLittleEndian<uint32_t>(p + kModificationTimeOffset);
  header.accessTime = LoadLittleEndian<uint32_t>(p + kAccessTimeOffset);
  header.attributes = LoadLittleEndian<uint16_t>(p + kAttributesOffset);
  header.extentCount = LoadLittleEndian<uint32_t>(p + kExtentCountOffset);
  header.extensionBlockCount = LoadLittleEndian<uint16_t>(p + kExtensionBlockCountOffset);
  header.indexBlock = LoadLittleEndian<uint64_t>(p + kIndexBlockOffset);
  return header;
}

void EncodeExtentRecord(const ExtentRecord& extent, std::span<uint8_t, kExtentRecordSize> out) {
  StoreLittleEndian<uint64_t>(out.data() + kExtentFirstBlockOffset, extent.firstBlock);
  StoreLittleEndian<uint16_t>(out.data() + kExtentBlockCountOffset, extent.blockCount);
}

ExtentRecord DecodeExtentRecord(std::span<const uint8_t, kExtentRecordSize> in) {
  return {LoadLittleEndian<uint64_t>(in.data() + kExtentFirstBlockOffset),
          LoadLittleEndian<uint16_t>(in.data() + kExtentBlockCountOffset)};
}

// Extents past the first 200 are ignored, so a full list may be passed; the caller stores the rest
// in ExtentBlocks.
void EncodeDirectExtents(std::span<const ExtentRecord> extents, std::span<uint8_t, kDirectExtentBytes> out) {
  // Clearing first keeps records of a formerly longer list from surviving behind the new ones.
  std::fill(out.begin(), out.end(), 0);
  const size_t count = std::min(extents.size(), kDirectExtents);
  for (size_t i = 0; i < count; ++i)
    EncodeExtentRecord(extents[i], out.subspan(i * kExtentRecordSize).first<kExtentRecordSize>());
}

// Index 3 reads bytes 30 to 39 of the area. An unused entry decodes as block 0 with count 0, so
// the header's extent count has to tell how many are real.
ExtentRecord DecodeDirectExtent(std::span<const uint8_t, kDirectExtentBytes> area, size_t index) {
  assert(index < kDirectExtents);
  return DecodeExtentRecord(area.subspan(index * kExtentRecordSize).first<kExtentRecordSize>());
}

// Three records take 2 + 3 * 10 = 32 bytes. Bytes of the buffer behind the returned length are
// left as they were, so a caller that writes a whole block has to set them itself.
size_t EncodeExtentBlock(std::span<const ExtentRecord> extents, std::span<uint8_t> out) {
  assert(extents.size() <= kExtentsPerBlock);
  const size_t bytes = kExtentBlockCountSize + extents.size() * kExtentRecordSize;
  assert(out.size() >= bytes);
  StoreLittleEndian<uint16_t>(out.data(), static_cast<uint16_t>(extents.size()));
  for (size_t i = 0; i < extents.size(); ++i)
    EncodeExtentRecord(extents[i],
                       out.subspan(kExtentBlockCountSize + i * kExtentRecordSize).first<kExtentRecordSize>());
  return bytes;
}

// The stored 16-bit value can be as high as 65535, while a block has room for 400 records; it must
// be checked against kExtentsPerBlock before it bounds a loop over the records.
uint16_t DecodeExtentBlockCount(std::span<const uint8_t, kExtentBlockBytes> block) {
  return LoadLittleEndian<uint16_t>(block.data());
}

// The index is not compared with the block's stored count, so an index at or beyond that count
// yields whatever bytes lie there.
ExtentRecord DecodeExtentBlockRecord(std::span<const uint8_t, kExtentBlockBytes> block, size_t index) {
  assert(index < kExtentsPerBlock);
  return DecodeExtentRecord(
      block.subspan(kExtentBlockCountSize + index * kExtentRecordSize).first<kExtentRecordSize>());
}

void EncodeIndexEntry(uint64_t blockNumber, std::span<uint8_t, kIndexEntrySize> out) {
  StoreLittleEndian<uint64_t>(out.data(), blockNumber);
}

uint64_t DecodeIndexEntry(std::span<const uint8_t, kIndexEntrySize> in) {
  return LoadLittleEndian<uint64_t>(in.data());
}

// Rounds up to whole blocks: 200 extents need 0, 201 and 600 need 1, 601 need 2, and the maximum
// of 205000 needs exactly 512.
size_t ExtensionBlocksFor(size_t extentCount) {
  if (extentCount <= kDirectExtents) return 0;
  return (extentCount - kDirectExtents + kExtentsPerBlock - 1) / kExtentsPerBlock;
}

}  // namespace EFS::InodeFormat
