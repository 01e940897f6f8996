// The container's layout, the superblock on disk with its backup copy, older superblocks and
// the fallback to block 1, through a real block manager over an image in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/bcrypto_module.h"
#include "engine/bitmap_format.h"
#include "engine/block_manager.h"
#include "engine/little_endian.h"
#include "engine/superblock_format.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using namespace SuperblockFormat;
using Testing::TMemoryContainer;
using Testing::TTestVolume;

// 2048 blocks of 4096 bytes make an 8 MiB image, whose bitmap of 256 bytes fits in one block.
constexpr uint64_t kBlocks = 2048;

// Reads a little-endian field of up to 8 bytes straight from the raw block, without the engine's
// own parsing: bytes 34 12 at width 2 give 0x1234.
uint64_t FieldAt(const std::vector<uint8_t>& block, size_t offset, size_t width) {
  uint64_t value = 0;
  for (size_t i = 0; i < width; ++i) value |= static_cast<uint64_t>(block[offset + i]) << (8 * i);
  return value;
}

TEST(BlockManagerLayoutTest, FormatLaysOutSuperblockBitmapsAndJournalFirstFit) {
  TMemoryContainer container(kBlocks * kBlockSize);
  TTestVolume volume(container);
  volume.Format();
  TSuperblock& superblock = volume.Manager().Superblock();
  EXPECT_EQ(superblock.TotalBlocks(), kBlocks);
  EXPECT_EQ(superblock.BitmapBlocks(), 1);
  EXPECT_EQ(superblock.BlockBitmapStart(), 2u);
  EXPECT_EQ(superblock.InodeBitmapStart(), 3u);
  EXPECT_EQ(superblock.JournalStart(), 4u);
  EXPECT_EQ(superblock.JournalBlocks(), 1024u);
  // The 1028 used blocks are two for the superblock and its backup, one for each bitmap and 1024
  // for the journal.
  EXPECT_EQ(superblock.FreeBlocks(), kBlocks - 1028);
  EXPECT_EQ(superblock.FreeBytes(), (kBlocks - 1028) * kBlockSize);
  EXPECT_EQ(container.RawBlock(0)[kMountedOffset], 1) << "a formatted file system is left mounted";
  volume.Unmount();

  const std::vector<uint8_t> block0 = container.RawBlock(0);
  EXPECT_EQ(FieldAt(block0, kSignature1Offset, 4), kSignature1) << "block 0 is stored in plain";
  EXPECT_EQ(block0[kMountedOffset], 0);
  EXPECT_EQ(FieldAt(block0, kVersionOffset, 2), kCurrentVersion);
  EXPECT_EQ(FieldAt(block0, kImageSize, 2), kWrappedKeySize);
  EXPECT_EQ(container.RawBlock(1), block0) << "block 1 holds the backup copy";
  // In plain, the first 128 bytes mark the 1028 layout blocks used: all 0xFF.
  const std::vector<uint8_t> bitmap = container.RawBlock(2);
  EXPECT_FALSE(std::all_of(bitmap.begin(), bitmap.begin() + 128, [](uint8_t byte) { return byte == 0xFF; }))
      << "the bitmap's block is stored encrypted";
}

TEST(BlockManagerLayoutTest, MountReadsBackTheGeometryBitmapsAndCounts) {
  // 33,000 blocks need a bitmap of two pages.
  for (uint64_t blocks : {kBlocks, uint64_t{33000}}) {
    // The first volume is gone before the second one mounts, so everything checked below has been
    // read back from the container.
    TMemoryContainer container(blocks * kBlockSize);
    {
      TTestVolume volume(container);
      volume.Format();
      volume.Unmount();
    }
    TTestVolume volume(container);
    const Testing::TMountResult mounted = volume.Mount();
    EXPECT_FALSE(mounted.Replayed) << blocks;
    TBlockManager& manager = volume.Manager();
    // For 2048 blocks the bitmap has 256 bytes, the division gives 0 and the sum is 1028. For
    // 33000 it has 4128 bytes, 8256 / 4096 gives 2 and the sum is 1030: two superblocks, two
    // bitmaps of two blocks each and the journal.
    const uint64_t used = 4 + 2 * BitmapFormat::ByteSizeFor(blocks) / kBlockSize + 1024;
    EXPECT_EQ(manager.Superblock().BitmapBlocks(), (BitmapFormat::ByteSizeFor(blocks) + kBlockSize - 1) / kBlockSize);
    EXPECT_EQ(manager.Superblock().FreeBlocks(), blocks - used) << blocks;
    TBlockBitmap& bitmap = *manager.GetBlockBitmap();
    EXPECT_TRUE(bitmap.TestBit(0));
    // Bits used - 1 and used are the two sides of the layout's end, so an error of one block in
    // either direction shows.
    EXPECT_TRUE(bitmap.TestBit(used - 1));
    EXPECT_FALSE(bitmap.TestBit(used));
    EXPECT_FALSE(bitmap.TestBit(blocks - 1));
    EXPECT_FALSE(manager.GetInodeBitmap()->TestBit(0));
    volume.Unmount();
  }
}

TEST(BlockManagerLayoutTest, FormatRefusesWhatItCannotLayOut) {
  TBCryptoModule crypto;
  TBlockManager manager;
  // InitSuperblock is given only sizes and the crypto module, so the limits can be tried without
  // an image of nearly 32 GiB.
  EXPECT_THROW(manager.InitSuperblock(1024, kBlocks, crypto), TBlockManager::Err) << "block size";
  // A bitmap stream holds at most 255 blocks: 8,355,840 bits.
  EXPECT_NO_THROW(manager.InitSuperblock(kBlockSize, 8355840, crypto));
  EXPECT_EQ(manager.Superblock().BitmapBlocks(), 255);
  EXPECT_THROW(manager.InitSuperblock(kBlockSize, 8355841, crypto), TBlockManager::Err);

  TMemoryContainer small(1000 * kBlockSize);
  TTestVolume tooSmall(small);
  EXPECT_THROW(tooSmall.Format(), TBlockManager::OutOfBlocksErr) << "the journal needs 1024 blocks";
}

// An image whose block 0 was written by an older version: the image cut after imageSize bytes,
// the wrapped key right behind it; block 1 is then an ordinary block.
std::vector<uint8_t> OlderImage(size_t imageSize, uint16_t version, std::vector<uint8_t>& block1) {
  std::vector<uint8_t> image = Testing::FormattedImage(kBlocks);
  std::vector<uint8_t> block0(image.begin(), image.begin() + kBlockSize);
  // The new block starts as zeros, so nothing of the current layout remains behind the shorter
  // image and its key.
  std::vector<uint8_t> older(kBlockSize);
  std::memcpy(older.data(), block0.data(), imageSize);
  // An image cut before the version field has no place for a version, and writing one would put it
  // behind the image, where the key follows. The version argument then has no effect.
  if (imageSize > kVersionOffset) StoreLittleEndian<uint16_t>(older.data() + kVersionOffset, version);
  // The key's length field and the key move together, from their current place at kImageSize to
  // right behind the shortened image.
  std::memcpy(older.data() + imageSize, block0.data() + kImageSize, kWrappedKeyLengthSize + kWrappedKeySize);
  std::copy(older.begin(), older.end(), image.begin());
  // A recognisable pattern replaces the backup copy, so that any later write to block 1 shows up
  // in the comparison with block1.
  for (size_t i = 0; i < kBlockSize; ++i) image[kBlockSize + i] = static_cast<uint8_t>(i * 7);
  block1.assign(image.begin() + kBlockSize, image.begin() + 2 * kBlockSize);
  return image;
}

TEST(BlockManagerLayoutTest, OlderSuperblocksMountAndAreWrittenBackUpgradedWithoutABackup) {
  struct Case {
    const char* name;
    size_t imageSize;
    uint16_t version;
  };
  for (const Case& older : {Case{"version 1", kVersion1ImageSize, 1}, Case{"102 bytes", kVersion2ImageSize, 2}}) {
    std::vector<uint8_t> block1;
    TMemoryContainer container(OlderImage(older.imageSize, older.version, block1));
    // OlderImage also fills block1, which is the expected content for the check after unmounting.
    TTestVolume volume(container);
    volume.Mount();
    // Mounting keeps the older version number. The unmount then writes the current layout and
    // signatures but still that number, so the version alone does not tell where the key lies.
    EXPECT_EQ(volume.Manager().Superblock().Version(), older.version) << older.name;
    EXPECT_EQ(volume.Manager().Superblock().JournalStart(), 4u) << older.name;
    volume.Unmount();

    const std::vector<uint8_t> block0 = container.RawBlock(0);
    EXPECT_EQ(FieldAt(block0, kSignature3Offset, 4), kSignature3) << older.name;
    EXPECT_EQ(FieldAt(block0, kSignature4Offset, 4), kSignature4) << older.name;
    EXPECT_EQ(FieldAt(block0, kVersionOffset, 2), older.version) << older.name;
    EXPECT_EQ(FieldAt(block0, kImageSize, 2), kWrappedKeySize) << older.name << ": the key moves to offset 148";
    EXPECT_EQ(container.RawBlock(1), block1) << older.name << ": an older container never gets a backup superblock";

    // A second mount shows that the rewritten block, with its new layout and old version number,
    // can still be read.
    TTestVolume again(container);
    EXPECT_NO_THROW(again.Mount()) << older.name;
    again.Unmount();
  }
}

TEST(BlockManagerLayoutTest, ABlockZeroThatFailsItsChecksFallsBackToTheCopyInBlockOne) {
  struct Damage {
    const char* name;
    void (*apply)(std::vector<uint8_t>& block0);
  };
  // Each entry spoils block 0 in another way, while block 1 keeps a good copy. The lambdas capture
  // nothing, so they convert to the plain function pointer in Damage.
  const Damage damages[] = {
      {"wiped", [](std::vector<uint8_t>& block) { std::fill(block.begin(), block.end(), 0); }},
      {"overwritten, version field still 3",
       [](std::vector<uint8_t>& block) {
         for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 13 + 5);
         // The version is stored after the fill, which would otherwise overwrite it. A plausible
         // version number must not be enough for the block to be accepted.
         StoreLittleEndian<uint16_t>(block.data() + kVersionOffset, 3);
       }},
      {"overwritten, version field 1",
       [](std::vector<uint8_t>& block) {
         for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 13 + 5);
         StoreLittleEndian<uint16_t>(block.data() + kVersionOffset, 1);
       }},
      {"wrapped key of 31 bytes", [](std::vector<uint8_t>& block) { block[kImageSize] = 31; }},
  };
  const std::vector<uint8_t> formatted = Testing::FormattedImage(kBlocks);
  for (const Damage& damage : damages) {
    TMemoryContainer container(formatted);
    const std::vector<uint8_t> backup = container.RawBlock(1);
    std::vector<uint8_t> block0 = container.RawBlock(0);
    damage.apply(block0);
    container.OverwriteRaw(0, block0);

    TTestVolume volume(container);
    EXPECT_NO_THROW(volume.Mount()) << damage.name;
    EXPECT_EQ(volume.Manager().Superblock().JournalStart(), 4u) << damage.name;
    volume.Unmount();
    // Equal blocks show that the unmount repaired block 0 from the good copy. The signature check
    // below rules out that both are equally damaged.
    EXPECT_EQ(container.RawBlock(0), container.RawBlock(1)) << damage.name << ": block 0 is written again";
    EXPECT_EQ(FieldAt(container.RawBlock(0), kSignature1Offset, 4), kSignature1) << damage.name;
  }
}

TEST(BlockManagerLayoutTest, NoUsableSuperblockInEitherBlockIsAnIntegrityError) {
  TMemoryContainer container(Testing::FormattedImage(kBlocks));
  std::vector<uint8_t> block = container.RawBlock(0);
  block[kImageSize] = 33;  // a wrapped key of another length
  container.OverwriteRaw(0, block);
  // OverwriteRaw takes a byte offset, so kBlockSize addresses block 1. Spoiling the backup in the
  // same way leaves the fallback nothing to use.
  container.OverwriteRaw(kBlockSize, block);
  TTestVolume volume(container);
  EXPECT_THROW(volume.Mount(), EFIntegrityException);
}

}  // namespace
}  // namespace EFS
