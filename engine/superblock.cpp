/*
 * Keeps a superblock as its raw 148-byte image; the getters and setters work directly on those
 * bytes, so no second copy of a field has to be kept in step. A new image comes from InitNew, with
 * FillRandom as a separate call, and an existing one from Load or LoadBackup. Store writes the
 * image out with the wrapped key behind it. LayoutRanges and IsClearOfLayout use the same fields
 * to tell which blocks the format has reserved.
 */
#include "engine/superblock.h"

#include <algorithm>
#include <cstdint>

#include "engine/crypto_module.h"
#include "engine/efexception.h"
#include "engine/little_endian.h"

namespace EFS {

using namespace SuperblockFormat;

namespace {
// Fields are packed without padding, such as the eight-byte block total at offset 14, so they are
// reached by offset and not through an ordinary struct laid over the image.
template <typename T>
T Field(const std::array<uint8_t, kImageSize>& image, size_t offset) {
  return LoadLittleEndian<T>(image.data() + offset);
}
template <typename T>
void SetField(std::array<uint8_t, kImageSize>& image, size_t offset, T value) {
  StoreLittleEndian<T>(image.data() + offset, value);
}
}  // namespace

void TSuperblock::InitNew(uint16_t blockSize, uint64_t totalBlocks) {
  // The bitmap, journal and root inode fields stay zero until their own setters are called.
  Clear();
  SetField<uint32_t>(image_, kSignature1Offset, kSignature1);
  SetField<uint32_t>(image_, kSignature2Offset, kSignature2);
  SetField<uint32_t>(image_, kSignature3Offset, kSignature3);
  SetField<uint32_t>(image_, kSignature4Offset, kSignature4);
  // Must come before SetFreeBlocks, which multiplies by the block size held in the image: 1000
  // blocks of 4096 give 4096000 free bytes, but with the size still zero they would give 0.
  SetBlockSize(blockSize);
  SetField<uint64_t>(image_, kTotalBlocksOffset, totalBlocks);
  SetFreeBlocks(totalBlocks);
  SetVersion(kCurrentVersion);
}

void TSuperblock::FillRandom(ICryptoModule& crypto) {
  crypto.FillRandom(image_.data() + kRandom106Offset, kRandom106Size);
  crypto.FillRandom(image_.data() + kRandom116Offset, kRandom116Size);
}

bool TSuperblock::Load(std::span<const uint8_t> block, TWrappedKey& key) {
  if (block.size() < kImageSize) throw EFIntegrityException();
  // The image is replaced before it is checked, so after an exception it holds the rejected bytes.
  std::copy_n(block.begin(), kImageSize, image_.begin());
  if (!HasSignature(kSignature1Offset, kSignature1) || !HasSignature(kSignature2Offset, kSignature2)) {
    throw EFIntegrityException();
  }
  size_t keyOffset = kImageSize;
  bool upgraded = false;
  // Signature 3 is tested first because a version 1 superblock ends at offset 92, and what lies at
  // 102 is then not a signature field at all.
  if (!HasSignature(kSignature3Offset, kSignature3)) {
    // Version 1: the image's bytes from offset 92 on keep what the block holds there.
    keyOffset = kVersion1ImageSize;
    SetField<uint32_t>(image_, kSignature3Offset, kSignature3);
    SetVersion(kVersion1);
    upgraded = true;
  } else if (!HasSignature(kSignature4Offset, kSignature4)) {
    // The version field at offset 96 lies within these 102 bytes, so the stored version is kept.
    keyOffset = kVersion2ImageSize;
    upgraded = true;
  }
  if (upgraded) SetField<uint32_t>(image_, kSignature4Offset, kSignature4);
  if (BlockSize() != kBlockSize) throw EFIntegrityException();
  // The key is read from the block, not the image: in version 1 it starts at offset 92, where
  // signature 3 has just been written into the image.
  ReadKey(block, keyOffset, key);
  return upgraded;
}

void TSuperblock::LoadBackup(std::span<const uint8_t> block, TWrappedKey& key) {
  if (block.size() < kImageSize) throw EFIntegrityException();
  std::copy_n(block.begin(), kImageSize, image_.begin());
  // Nothing is upgraded here, so the key can only be at offset 148.
  if (!HasSignature(kSignature1Offset, kSignature1) || !HasSignature(kSignature2Offset, kSignature2) ||
      !HasSignature(kSignature3Offset, kSignature3) || !HasBackup() || BlockSize() != kBlockSize) {
    throw EFIntegrityException();
  }
  ReadKey(block, kImageSize, key);
}

// The key goes to offset 148 whatever layout was loaded, which matches the signatures an upgrade
// sets, so the next Load finds it there. The block must have room for the image, the two length
// bytes and the key.
void TSuperblock::Store(std::span<uint8_t> block, std::span<const uint8_t> wrappedKey) const {
  std::fill(block.begin(), block.end(), uint8_t{0});
  std::copy(image_.begin(), image_.end(), block.begin());
  StoreLittleEndian<uint16_t>(block.data() + kImageSize, static_cast<uint16_t>(wrappedKey.size()));
  std::copy(wrappedKey.begin(), wrappedKey.end(), block.begin() + kImageSize + kWrappedKeyLengthSize);
}

void TSuperblock::ReadKey(std::span<const uint8_t> block, size_t offset, TWrappedKey& key) const {
  // At offset 148 this asks for 148 + 2 + 32 = 182 bytes, more than the 148 the callers have
  // checked.
  if (block.size() < offset + kWrappedKeyLengthSize + key.size()) throw EFIntegrityException();
  if (LoadLittleEndian<uint16_t>(block.data() + offset) != kWrappedKeySize) throw EFIntegrityException();
  std::copy_n(block.begin() + offset + kWrappedKeyLengthSize, key.size(), key.begin());
}

bool TSuperblock::HasSignature(size_t offset, uint32_t signature) const {
  return Field<uint32_t>(image_, offset) == signature;
}

uint16_t TSuperblock::BlockSize() const { return Field<uint16_t>(image_, kBlockSizeOffset); }
void TSuperblock::SetBlockSize(uint16_t size) { SetField<uint16_t>(image_, kBlockSizeOffset, size); }
uint64_t TSuperblock::TotalBlocks() const { return Field<uint64_t>(image_, kTotalBlocksOffset); }
uint64_t TSuperblock::FreeBlocks() const { return Field<uint64_t>(image_, kFreeBlocksOffset); }
uint64_t TSuperblock::FreeBytes() const { return Field<uint64_t>(image_, kFreeBytesOffset); }
// The free bytes are worked out only here; changing the block size afterwards does not update
// them.
void TSuperblock::SetFreeBlocks(uint64_t count) {
  SetField<uint64_t>(image_, kFreeBlocksOffset, count);
  SetField<uint64_t>(image_, kFreeBytesOffset, count * BlockSize());
}
uint64_t TSuperblock::BlockBitmapStart() const { return Field<uint64_t>(image_, kBlockBitmapOffset); }
void TSuperblock::SetBlockBitmapStart(uint64_t block) { SetField<uint64_t>(image_, kBlockBitmapOffset, block); }
uint64_t TSuperblock::InodeBitmapStart() const { return Field<uint64_t>(image_, kInodeBitmapOffset); }
void TSuperblock::SetInodeBitmapStart(uint64_t block) { SetField<uint64_t>(image_, kInodeBitmapOffset, block); }
uint8_t TSuperblock::BitmapBlocks() const { return image_[kBitmapBlocksOffset]; }
void TSuperblock::SetBitmapBlocks(uint8_t count) { image_[kBitmapBlocksOffset] = count; }
uint64_t TSuperblock::RootInode() const { return Field<uint64_t>(image_, kRootInodeOffset); }
void TSuperblock::SetRootInode(uint64_t inode) { SetField<uint64_t>(image_, kRootInodeOffset, inode); }
uint64_t TSuperblock::JournalStart() const { return Field<uint64_t>(image_, kJournalStartOffset); }
void TSuperblock::SetJournalStart(uint64_t block) { SetField<uint64_t>(image_, kJournalStartOffset, block); }
uint64_t TSuperblock::JournalBlocks() const { return Field<uint64_t>(image_, kJournalBlocksOffset); }
void TSuperblock::SetJournalBlocks(uint64_t count) { SetField<uint64_t>(image_, kJournalBlocksOffset, count); }
// Any value other than 1 counts as not mounted.
bool TSuperblock::Mounted() const { return image_[kMountedOffset] == 1; }
void TSuperblock::SetMounted(bool mounted) { image_[kMountedOffset] = mounted ? 1 : 0; }
uint16_t TSuperblock::Version() const { return Field<uint16_t>(image_, kVersionOffset); }
void TSuperblock::SetVersion(uint16_t version) { SetField<uint16_t>(image_, kVersionOffset, version); }

std::array<TSuperblock::TLayoutRange, TSuperblock::lpPartCount> TSuperblock::LayoutRanges() const {
  // Block 1 belongs to the layout only where it holds the backup superblock; older containers
  // had no backup there.
  const uint64_t superblocks = HasBackup() ? 2 : 1;
  return {{{kSuperblockBlock, superblocks},
           {BlockBitmapStart(), BitmapBlocks()},
           {InodeBitmapStart(), BitmapBlocks()},
           {JournalStart(), JournalBlocks()}}};
}

bool TSuperblock::IsClearOfLayout(uint64_t first, uint64_t count) const {
  // A range past the last block number wraps round to block 0.
  if (count > UINT64_MAX - first) return false;
  // Comparing distances avoids adding First and Count, a sum that could overflow in a damaged
  // image. For a range of 4 blocks from 10, blocks 8 and 9 are clear (2 > 2 fails), three blocks
  // from 8 overlap, and so does block 13 (3 < 4), but not block 14.
  auto overlaps = [first, count](const TLayoutRange& range) {
    if (first < range.First) return count > range.First - first;
    return first - range.First < range.Count;
  };
  const auto ranges = LayoutRanges();
  return std::none_of(ranges.begin(), ranges.end(), overlaps);
}

}  // namespace EFS
