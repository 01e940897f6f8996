/*
 * Tests how a TSuperblock is laid out in block 0, loaded, upgraded and refused. CurrentBlock
 * builds a complete version-3 block through the setters and Store; OlderBlock cuts that image
 * short to imitate earlier layouts, and the tests feed both to Load and LoadBackup. Load returns
 * true when it had to upgrade the image, so the caller knows to Store it again, and false when the
 * block was already in the current form. The wrapped key travels beside the image: Store takes it
 * and Load hands it back.
 */
#include "engine/superblock.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/efexception.h"
#include "engine/little_endian.h"

namespace EFS {
namespace {

using namespace SuperblockFormat;

// Gives every key byte a different non-zero value, 0xA0 up to 0xBF for 32 bytes, so a key read
// from a shifted offset or cut short cannot compare equal.
TWrappedKey TestKey() {
  TWrappedKey key{};
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(0xA0 + i);
  return key;
}

// Assembles a little-endian number byte by byte, without the engine's own helpers, so that the
// layout is checked independently: the bytes 0x00 0x10 give 0x1000, which is 4096. The width may
// be at most 8.
uint64_t FieldAt(const std::vector<uint8_t>& block, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(block[offset + i]) << (8 * i);
  return value;
}

// A version-3 block 0 of a container of 10,000 blocks, every field set.
std::vector<uint8_t> CurrentBlock(TSuperblock* image = nullptr) {
  TSuperblock superblock;
  superblock.InitNew(kBlockSize, 10000);
  // Only the block count is set here; the layout test expects the free-bytes field to follow from
  // it as 7000 * 4096.
  superblock.SetFreeBlocks(7000);
  superblock.SetBlockBitmapStart(2);
  superblock.SetInodeBitmapStart(3);
  superblock.SetBitmapBlocks(1);
  superblock.SetRootInode(1030);
  superblock.SetJournalStart(4);
  superblock.SetJournalBlocks(kJournalBlocks);
  superblock.SetMounted(true);
  std::vector<uint8_t> block(kBlockSize);
  const TWrappedKey key = TestKey();
  superblock.Store(block, key);
  // Copied after Store, so a test can compare a loaded image with the very one the block was made
  // from.
  if (image) *image = superblock;
  return block;
}

// The same superblock as an older version wrote it: the image cut after imageSize bytes and
// the wrapped key right behind it.
std::vector<uint8_t> OlderBlock(size_t imageSize, uint16_t version) {
  const std::vector<uint8_t> current = CurrentBlock();
  // Starts as zeros and receives only the first imageSize bytes, so the current block's key at 148
  // does not come along and Load has to find the one placed behind the shorter image.
  std::vector<uint8_t> block(kBlockSize);
  std::memcpy(block.data(), current.data(), imageSize);
  // An image that ends before the version field has no room for a version, so the argument has no
  // effect there.
  if (imageSize > kVersionOffset) StoreLittleEndian<uint16_t>(block.data() + kVersionOffset, version);
  StoreLittleEndian<uint16_t>(block.data() + imageSize, kWrappedKeySize);
  const TWrappedKey key = TestKey();
  std::memcpy(block.data() + imageSize + kWrappedKeyLengthSize, key.data(), key.size());
  return block;
}

// The offsets and values are written out as numbers rather than taken from SuperblockFormat, so
// changing a constant there by accident fails here instead of moving both sides together.
TEST(SuperblockTest, EveryFieldLiesAtItsOffset) {
  const std::vector<uint8_t> block = CurrentBlock();
  struct Field {
    const char* name;
    size_t offset;
    size_t width;
    uint64_t value;
  };
  const Field fields[] = {
      {"leading zero", 0, 8, 0},
      {"signature 1", 8, 4, 0x0F734424},
      {"block size", 12, 2, 4096},
      {"total blocks", 14, 8, 10000},
      {"free blocks", 22, 8, 7000},
      {"free bytes", 30, 8, 7000ull * 4096},
      {"signature 2", 38, 4, 0x21FC710D},
      {"block bitmap", 42, 8, 2},
      {"inode bitmap", 50, 8, 3},
      {"blocks per bitmap", 58, 1, 1},
      {"root inode", 59, 8, 1030},
      {"journal start", 67, 8, 4},
      {"journal blocks", 75, 8, 1024},
      {"reserved 83", 83, 8, 0},
      {"mounted", 91, 1, 1},
      {"signature 3", 92, 4, 0x3A6B2E6B},
      {"version", 96, 2, 3},
      {"reserved 98", 98, 4, 0},
      {"signature 4", 102, 4, 0x2F2815ED},
      {"wrapped key length", 148, 2, 32},
  };
  for (const Field& field : fields) EXPECT_EQ(FieldAt(block, field.offset, field.width), field.value) << field.name;
  const TWrappedKey key = TestKey();
  // The key follows its two-byte length at 148, so it fills bytes 150 to 181, and the rest of the
  // block from 182 on must be zero.
  EXPECT_TRUE(std::equal(key.begin(), key.end(), block.begin() + 150));
  EXPECT_TRUE(std::all_of(block.begin() + 182, block.end(), [](uint8_t byte) { return byte == 0; }));
}

// A round trip through Store and Load must keep the whole image, the key and the mounted flag, and
// must not ask for an upgrade.
TEST(SuperblockTest, ACurrentSuperblockReadsBackUnchanged) {
  TSuperblock written;
  const std::vector<uint8_t> block = CurrentBlock(&written);
  TSuperblock read;
  TWrappedKey key{};
  EXPECT_FALSE(read.Load(block, key)) << "a version-3 superblock needs no upgrade";
  EXPECT_TRUE(std::equal(read.Image().begin(), read.Image().end(), written.Image().begin()));
  EXPECT_EQ(key, TestKey());
  EXPECT_TRUE(read.Mounted());
  EXPECT_TRUE(read.HasBackup());
}

// The upgrade moves the key behind the longer image and adds signatures 3 and 4, yet the version
// stays 1. Loading the rewritten block must then return false, or the container would be upgraded
// again at each mount.
TEST(SuperblockTest, VersionOneIsUpgradedAndWrittenBackWithTheKeyAt148) {
  TSuperblock superblock;
  TWrappedKey key{};
  ASSERT_TRUE(superblock.Load(OlderBlock(kVersion1ImageSize, 0), key));
  EXPECT_EQ(key, TestKey());
  EXPECT_EQ(superblock.Version(), 1);
  EXPECT_FALSE(superblock.HasBackup()) << "an upgraded version-1 container never gets a backup superblock";
  EXPECT_EQ(superblock.RootInode(), 1030u);
  EXPECT_EQ(superblock.JournalStart(), 4u);

  std::vector<uint8_t> rewritten(kBlockSize);
  superblock.Store(rewritten, key);
  EXPECT_EQ(FieldAt(rewritten, kSignature3Offset, 4), kSignature3);
  EXPECT_EQ(FieldAt(rewritten, kSignature4Offset, 4), kSignature4);
  EXPECT_EQ(FieldAt(rewritten, kVersionOffset, 2), 1u);
  EXPECT_EQ(FieldAt(rewritten, kImageSize, 2), kWrappedKeySize);

  TSuperblock again;
  TWrappedKey keyAgain{};
  EXPECT_FALSE(again.Load(rewritten, keyAgain));
  EXPECT_EQ(keyAgain, TestKey());
  EXPECT_EQ(again.Version(), 1);
}

// Here the image already has its version field, so the upgrade must keep the 2 found there while
// adding signature 4 and reading the key from just behind byte 101.
TEST(SuperblockTest, A102ByteSuperblockIsUpgradedKeepingItsVersion) {
  TSuperblock superblock;
  TWrappedKey key{};
  ASSERT_TRUE(superblock.Load(OlderBlock(kVersion2ImageSize, 2), key));
  EXPECT_EQ(key, TestKey());
  EXPECT_EQ(superblock.Version(), 2);
  EXPECT_FALSE(superblock.HasBackup());
  EXPECT_EQ(FieldAt(std::vector<uint8_t>(superblock.Image().begin(), superblock.Image().end()), kSignature4Offset, 4),
            kSignature4);
}

// Each row spoils one field of an otherwise good block, so the exception can only come from that
// field. Load and LoadBackup must both refuse it.
TEST(SuperblockTest, UnusableBlocksAreRefusedAsIntegrityErrors) {
  struct Damage {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  const Damage damages[] = {
      {"no signature 1", kSignature1Offset, {0, 0, 0, 0}},
      {"no signature 2", kSignature2Offset, {0, 0, 0, 0}},
      {"block size 1024", kBlockSizeOffset, {0x00, 0x04}},
      {"key length 0", kImageSize, {0, 0}},
      {"key length 31", kImageSize, {31, 0}},
      {"key length 33", kImageSize, {33, 0}},
      {"key length 4096", kImageSize, {0x00, 0x10}},
  };
  for (const Damage& damage : damages) {
    std::vector<uint8_t> block = CurrentBlock();
    std::copy(damage.bytes.begin(), damage.bytes.end(), block.begin() + damage.offset);
    TSuperblock superblock;
    TWrappedKey key{};
    EXPECT_THROW(superblock.Load(block, key), EFIntegrityException) << damage.name;
    EXPECT_THROW(superblock.LoadBackup(block, key), EFIntegrityException) << damage.name;
  }
}

TEST(SuperblockTest, BytesThatAreNotInterpretedDoNotMatter) {
  std::vector<uint8_t> block = CurrentBlock();
  // The first and last bytes of the leading zero, of both reserved fields and of the stretch
  // between signature 4 and the key length, with one more pair inside it. The XOR with a non-zero
  // value is certain to change each of them.
  for (size_t offset : {0, 7, 83, 90, 98, 101, 106, 115, 116, 147}) block[offset] ^= 0x5A;
  TSuperblock superblock;
  TWrappedKey key{};
  EXPECT_FALSE(superblock.Load(block, key));
  EXPECT_EQ(key, TestKey());
  EXPECT_EQ(superblock.TotalBlocks(), 10000u);
  EXPECT_EQ(superblock.RootInode(), 1030u);
}

// LoadBackup takes no older layout, although Load accepts and upgrades the same two blocks.
TEST(SuperblockTest, TheBackupCopyMustBeAWholeVersionThreeSuperblock) {
  TSuperblock superblock;
  TWrappedKey key{};
  superblock.LoadBackup(CurrentBlock(), key);
  EXPECT_EQ(key, TestKey());
  EXPECT_THROW(superblock.LoadBackup(OlderBlock(kVersion2ImageSize, 2), key), EFIntegrityException);
  EXPECT_THROW(superblock.LoadBackup(OlderBlock(kVersion1ImageSize, 0), key), EFIntegrityException);
}

// The layout of CurrentBlock: superblocks 0 and 1, bitmaps 2 and 3, the journal from 4 on.
TEST(SuperblockTest, ARangeIsClearOfTheLayoutOnlyWhenNoneOfItsBlocksIsPartOfIt) {
  TSuperblock superblock;
  CurrentBlock(&superblock);
  // The first block after the journal, 4 + 1024 = 1028. The first case runs from 1028 to 1037 and
  // so covers the root inode at 1030, which does not count as part of the layout.
  const uint64_t journalEnd = 4 + kJournalBlocks;
  const struct {
    uint64_t first, count;
    bool clear;
  } cases[] = {
      {journalEnd, 10, true},
      {journalEnd - 1, 1, false},
      {0, 1, false},
      {3, 1, false},
      {journalEnd + 5, 0, true},
      {UINT64_MAX - 5, 5, true},
      // Its end wraps round to block 0.
      {UINT64_MAX - 5, 10, false},
  };
  for (const auto& range : cases)
    EXPECT_EQ(superblock.IsClearOfLayout(range.first, range.count), range.clear) << range.first << "+" << range.count;
}

}  // namespace
}  // namespace EFS
