#include "engine/inode_format.h"

#include <algorithm>
#include <cassert>

namespace EFS::InodeFormat {

namespace {

template <typename T>
void Put(uint8_t* out, T value) {
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

template <typename T>
T Get(const uint8_t* in) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(in[i]) << (8 * i));
  return value;
}

}  // namespace

void EncodeHeader(const InodeHeader& header, std::span<uint8_t, kHeaderSize> out) {
  uint8_t* p = out.data();
  std::fill(out.begin(), out.end(), 0);
  Put<uint32_t>(p + kMagicOffset, header.magic);
  Put<uint64_t>(p + kNumberOffset, header.number);
  Put<uint64_t>(p + kParentOffset, header.parent);
  Put<uint64_t>(p + kReservedOffset, header.reserved);
  Put<uint64_t>(p + kSizeOffset, header.size);
  Put<uint32_t>(p + kCreationTimeOffset, header.creationTime);
  Put<uint32_t>(p + kModificationTimeOffset, header.modificationTime);
  Put<uint32_t>(p + kAccessTimeOffset, header.accessTime);
  Put<uint16_t>(p + kAttributesOffset, header.attributes);
  Put<uint32_t>(p + kExtentCountOffset, header.extentCount);
  Put<uint16_t>(p + kExtensionBlockCountOffset, header.extensionBlockCount);
  Put<uint64_t>(p + kIndexBlockOffset, header.indexBlock);
}

InodeHeader DecodeHeader(std::span<const uint8_t, kHeaderSize> in) {
  const uint8_t* p = in.data();
  InodeHeader header;
  header.magic = Get<uint32_t>(p + kMagicOffset);
  header.number = Get<uint64_t>(p + kNumberOffset);
  header.parent = Get<uint64_t>(p + kParentOffset);
  header.reserved = Get<uint64_t>(p + kReservedOffset);
  header.size = Get<uint64_t>(p + kSizeOffset);
  header.creationTime = Get<uint32_t>(p + kCreationTimeOffset);
  header.modificationTime = Get<uint32_t>(p + kModificationTimeOffset);
  header.accessTime = Get<uint32_t>(p + kAccessTimeOffset);
  header.attributes = Get<uint16_t>(p + kAttributesOffset);
  header.extentCount = Get<uint32_t>(p + kExtentCountOffset);
  header.extensionBlockCount = Get<uint16_t>(p + kExtensionBlockCountOffset);
  header.indexBlock = Get<uint64_t>(p + kIndexBlockOffset);
  return header;
}

void EncodeExtentRecord(const ExtentRecord& extent, std::span<uint8_t, kExtentRecordSize> out) {
  Put<uint64_t>(out.data(), extent.firstBlock);
  Put<uint16_t>(out.data() + 8, extent.blockCount);
}

ExtentRecord DecodeExtentRecord(std::span<const uint8_t, kExtentRecordSize> in) {
  return {Get<uint64_t>(in.data()), Get<uint16_t>(in.data() + 8)};
}

void EncodeDirectExtents(std::span<const ExtentRecord> extents, std::span<uint8_t, kDirectExtentBytes> out) {
  std::fill(out.begin(), out.end(), 0);
  const size_t count = std::min(extents.size(), kDirectExtents);
  for (size_t i = 0; i < count; ++i)
    EncodeExtentRecord(extents[i], out.subspan(i * kExtentRecordSize).first<kExtentRecordSize>());
}

size_t EncodeExtentBlock(std::span<const ExtentRecord> extents, std::span<uint8_t> out) {
  assert(extents.size() <= kExtentsPerBlock);
  const size_t bytes = kExtentBlockCountSize + extents.size() * kExtentRecordSize;
  assert(out.size() >= bytes);
  Put<uint16_t>(out.data(), static_cast<uint16_t>(extents.size()));
  for (size_t i = 0; i < extents.size(); ++i)
    EncodeExtentRecord(extents[i],
                       out.subspan(kExtentBlockCountSize + i * kExtentRecordSize).first<kExtentRecordSize>());
  return bytes;
}

uint16_t DecodeExtentBlockCount(std::span<const uint8_t, kExtentBlockCountSize> in) {
  return Get<uint16_t>(in.data());
}

void EncodeIndexEntry(uint64_t blockNumber, std::span<uint8_t, kIndexEntrySize> out) {
  Put<uint64_t>(out.data(), blockNumber);
}

uint64_t DecodeIndexEntry(std::span<const uint8_t, kIndexEntrySize> in) { return Get<uint64_t>(in.data()); }

size_t ExtensionBlocksFor(size_t extentCount) {
  if (extentCount <= kDirectExtents) return 0;
  return (extentCount - kDirectExtents + kExtentsPerBlock - 1) / kExtentsPerBlock;
}

}  // namespace EFS::InodeFormat
