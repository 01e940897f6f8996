// Every kept fuzz input runs again in the ordinary builds: the seeds of each target, valid
// containers that must mount and read through whole, and the inputs that once found a fault,
// which must end in a completed run or an EFException like any other. Each fault found has a
// test of its own as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/directory_format.h"
#include "engine/efilesystem.h"
#include "engine/inode_format.h"
#include "engine/inode_manager.h"
#include "engine/little_endian.h"
#include "engine/superblock_format.h"
#include "fuzz_base.h"
#include "fuzz_targets.h"
#include "memory_container.h"
#include "support/fuzz_inputs.h"
#include "test_volume.h"

namespace EFS::Testing {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(const std::string& kind, std::string_view target) {
  return FuzzInputs::InputsIn(KELVANE_FUZZ_INPUTS, kind, target);
}
using FuzzInputs::Read;

class FuzzInputs : public ::testing::TestWithParam<TFuzzTarget> {};

TEST_P(FuzzInputs, SeedsMountAndReadThrough) {
  const std::vector<fs::path> seeds = InputsOf("corpus", GetParam().Name);
  EXPECT_FALSE(seeds.empty());
  for (const fs::path& seed : seeds) EXPECT_TRUE(RunFuzzInput(GetParam(), Read(seed))) << seed;
}

TEST_P(FuzzInputs, KeptFindingsEndInAnEngineError) {
  for (const fs::path& finding : InputsOf("regressions", GetParam().Name)) {
    SCOPED_TRACE(finding.string());
    RunFuzzInput(GetParam(), Read(finding));
  }
}

// The faults the fuzzers found, each as the engine now answers it.
class DamagedContainer : public ::testing::Test {
 protected:
  DamagedContainer() : container_(FuzzBase().Image) { fs_.SetBlockManagerSettings(FastSettings()); }
  ~DamagedContainer() override { fs_.Unmount(); }

  void Mount() {
    fs_.Init();
    fs_.Mount(&container_, reinterpret_cast<const uint8_t*>(kFuzzPassphrase.data()),
              static_cast<uint16_t>(kFuzzPassphrase.size()));
  }

  TMemoryContainer container_;
  TEFilesystem fs_;
};

TEST_F(DamagedContainer, AFolderThatNamesItselfIsRefusedWhenItLoads) {
  const TFuzzFolder& docs = FuzzBase().Folders[1];
  std::vector<uint8_t> data = BasePlainBlock(docs.DataBlocks[0]);
  const uint64_t note0 = DirectoryFormat::RecordOffset(2);
  StoreLittleEndian<uint64_t>(data.data() + note0 + DirectoryFormat::kInodeOffset, docs.Inode);
  StorePlain(container_, docs.DataBlocks[0], data);

  Mount();
  try {
    fs_.Exists(u"/Private/docs/note0");
    ADD_FAILURE() << "the folder loaded";
  } catch (const EFIntegrityException& error) {
    EXPECT_EQ(error.Message, FilesystemErrors::kFolderLoop);
  }
  EXPECT_TRUE(fs_.Exists(u"/Public/readme.txt"));
}

TEST_F(DamagedContainer, TwoNamesOfOneFileAreRefusedWhenTheirFolderLoads) {
  const TFuzzFolder& docs = FuzzBase().Folders[1];
  std::vector<uint8_t> data = BasePlainBlock(docs.DataBlocks[0]);
  const uint64_t note0 = DirectoryFormat::RecordOffset(2) + DirectoryFormat::kInodeOffset;
  const uint64_t note1 = DirectoryFormat::RecordOffset(3) + DirectoryFormat::kInodeOffset;
  std::copy_n(data.begin() + note0, 8, data.begin() + note1);
  StorePlain(container_, docs.DataBlocks[0], data);

  Mount();
  try {
    fs_.Remove(u"/Private/docs/note0");
    ADD_FAILURE() << "the folder loaded";
  } catch (const EFIntegrityException& error) {
    EXPECT_EQ(error.Message, FilesystemErrors::kNamedTwice);
  }
}

TEST_F(DamagedContainer, ABlockBitmapThatFreesTheJournalIsRefused) {
  const TFuzzBase& base = FuzzBase();
  std::vector<uint8_t> bitmap = BasePlainBlock(base.BlockBitmapStart);
  const uint64_t journalBlock = base.JournalStart + 5;
  bitmap[journalBlock / 8] &= static_cast<uint8_t>(~(1u << (journalBlock % 8)));
  StorePlain(container_, base.BlockBitmapStart, bitmap);

  try {
    Mount();
    ADD_FAILURE() << "the container mounted";
  } catch (const EFIntegrityException& error) {
    EXPECT_EQ(error.Message, FilesystemErrors::kJournalNotInUse);
  }
}

// An older version left a moved folder's ".." naming its former parent: that folder may be
// removed while the moved one is loaded, and be gone at the next mount.
TEST_F(DamagedContainer, DotDotStandsForTheParentWhateverItsRecordNames) {
  const TFuzzFolder& docs = FuzzBase().Folders[1];
  std::vector<uint8_t> data = BasePlainBlock(docs.DataBlocks[0]);
  const uint64_t dotDot = DirectoryFormat::RecordOffset(1) + DirectoryFormat::kInodeOffset;
  StoreLittleEndian<uint64_t>(data.data() + dotDot, FuzzBase().Inodes[1]);  // /Public
  StorePlain(container_, docs.DataBlocks[0], data);

  Mount();
  EXPECT_TRUE(fs_.Exists(u"/Private/docs/note0"));
  fs_.Remove(u"/Public/readme.txt");
  fs_.Remove(u"/Public/big.bin");
  fs_.Remove(u"/Public");
  for (int mount = 0; mount < 2; ++mount) {
    EFS_FIND_DATA data;
    const uint64_t listing = fs_.FindFirst(u"/Private/docs", data);
    ASSERT_TRUE(fs_.FindNext(listing, data));
    EXPECT_EQ(data.Name, u"..");
    EXPECT_EQ(data.Attributes & eaDirectory, eaDirectory);
    fs_.FindClose(listing);
    fs_.Unmount();
    Mount();
  }
}

// A file over journal blocks would write them, or free them, under the journal writer.
TEST_F(DamagedContainer, AnInodeThatNamesJournalBlocksIsRefused) {
  const uint64_t fragmented = FuzzBase().FragmentedBlocks[0];
  std::vector<uint8_t> record = BasePlainBlock(fragmented);
  const uint64_t firstExtent = InodeFormat::kHeaderSize + InodeFormat::kExtentFirstBlockOffset;
  StoreLittleEndian<uint64_t>(record.data() + firstExtent, FuzzBase().JournalStart + 3);
  StorePlain(container_, fragmented, record);

  Mount();
  try {
    fs_.Exists(u"/Private/fragmented");
    ADD_FAILURE() << "the inode was read";
  } catch (const TInodeManager::InvalidInodeErr& error) {
    EXPECT_EQ(error.Message, TInodeManager::InvalidInodeErr::kBadSignature);
  }
  EXPECT_TRUE(fs_.Exists(u"/Public/readme.txt"));
}

// A folder whose size claims more than the container holds had its load read holes for
// minutes and list their free records until memory ran out.
TEST_F(DamagedContainer, AFolderLargerThanItsContainerIsRefusedWhenItLoads) {
  const TFuzzFolder& docs = FuzzBase().Folders[1];
  std::vector<uint8_t> record = BasePlainBlock(docs.Inode);
  StoreLittleEndian<uint64_t>(record.data() + InodeFormat::kSizeOffset, uint64_t{1} << 40);
  StorePlain(container_, docs.Inode, record);

  Mount();
  try {
    fs_.Exists(u"/Private/docs/note0");
    ADD_FAILURE() << "the folder loaded";
  } catch (const EFIntegrityException& error) {
    EXPECT_EQ(error.Message, FilesystemErrors::kOutOfRange);
  }
  EXPECT_TRUE(fs_.Exists(u"/Public/readme.txt"));
}

// A file over a block of the layout (a superblock, a bitmap, the journal) would overwrite it
// when written, and free it when cut or removed; the record is refused as damaged instead.
TEST_F(DamagedContainer, AnInodeThatNamesLayoutBlocksIsRefused) {
  const TFuzzBase& base = FuzzBase();
  const uint64_t fragmented = base.FragmentedBlocks[0];
  const uint64_t index = base.FragmentedBlocks[1];
  const uint64_t firstExtentBlock = base.FragmentedBlocks[2];
  const size_t firstExtent = InodeFormat::kHeaderSize + InodeFormat::kExtentFirstBlockOffset;
  const size_t firstRecordOfBlock = InodeFormat::kExtentBlockCountSize + InodeFormat::kExtentFirstBlockOffset;
  struct Case {
    const char* what;
    uint64_t block;   // the block whose plain data is changed
    size_t offset;    // where the block number is stored in it
    uint64_t number;  // the layout block named
  };
  const Case cases[] = {
      {"an extent on the superblock", fragmented, firstExtent, 0},
      {"an extent on the backup superblock", fragmented, firstExtent, 1},
      {"an extent on the block bitmap", fragmented, firstExtent, base.BlockBitmapStart},
      {"an extent on the inode bitmap's last block", fragmented, firstExtent,
       base.InodeBitmapStart + base.BitmapBlocks - 1},
      {"the index on the inode bitmap", fragmented, InodeFormat::kIndexBlockOffset, base.InodeBitmapStart},
      {"an extent block on the superblock", index, 0, 0},
      {"an extent block's record on the block bitmap", firstExtentBlock, firstRecordOfBlock, base.BlockBitmapStart},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryContainer container(base.Image);
    std::vector<uint8_t> data = BasePlainBlock(c.block);
    StoreLittleEndian<uint64_t>(data.data() + c.offset, c.number);
    StorePlain(container, c.block, data);

    TEFilesystem fs;
    fs.SetBlockManagerSettings(FastSettings());
    fs.Init();
    fs.Mount(&container, reinterpret_cast<const uint8_t*>(kFuzzPassphrase.data()),
             static_cast<uint16_t>(kFuzzPassphrase.size()));
    try {
      fs.Exists(u"/Private/fragmented");
      ADD_FAILURE() << "the inode was read";
    } catch (const TInodeManager::InvalidInodeErr& error) {
      EXPECT_EQ(error.Message, TInodeManager::InvalidInodeErr::kBadSignature);
    }
    EXPECT_TRUE(fs.Exists(u"/Public/readme.txt"));
    fs.Unmount();
  }
}

// Each part of the layout is written by one structure only and is never handed out for new
// data. A layout whose parts overlap had one structure write over another: the journal writer's
// records over a bitmap page, a bitmap page over the other bitmap. A layout block that the
// block bitmap marks free was handed to a new file, and written by the journal writer or the
// superblock write as a block taken into use; with the bitmap's own block, a new inode record
// written there became the page a rollback restored the bitmap from, and the journal's blocks
// were free from then on. Every such container is refused when it mounts.
TEST_F(DamagedContainer, ALayoutThatOverlapsOrIsMarkedFreeIsRefused) {
  const TFuzzBase& base = FuzzBase();
  const uint64_t totalBlocks = base.Image.size() / kFuzzBlockSize;
  // The first block the base's bitmap marks free, beyond the journal.
  const std::vector<uint8_t> bitmap = BasePlainBlock(base.BlockBitmapStart);
  uint64_t freeBlock = base.JournalStart;
  while (bitmap[freeBlock / 8] >> (freeBlock % 8) & 1) ++freeBlock;
  struct Case {
    const char* what;
    size_t field;    // the superblock field set to the value in both copies, or 0 for none
    uint64_t value;  // 8 bytes, but 1 for the bitmap block count
    uint64_t freed;  // a block marked free in the block bitmap, or 0 for none
    const char16_t* message;
  };
  const Case cases[] = {
      {"both bitmaps in one stream", SuperblockFormat::kInodeBitmapOffset, base.BlockBitmapStart, 0,
       FilesystemErrors::kLayoutDamaged},
      {"the journal over both bitmaps", SuperblockFormat::kJournalStartOffset, base.BlockBitmapStart, 0,
       FilesystemErrors::kLayoutDamaged},
      {"the journal over the backup superblock", SuperblockFormat::kJournalStartOffset, 1, 0,
       FilesystemErrors::kLayoutDamaged},
      {"bitmap streams too short for their bitmaps", SuperblockFormat::kBitmapBlocksOffset, 0, 0,
       FilesystemErrors::kLayoutDamaged},
      {"the inode bitmap past the container's end", SuperblockFormat::kInodeBitmapOffset, totalBlocks, 0,
       FilesystemErrors::kLayoutDamaged},
      {"the backup superblock marked free", 0, 0, 1, FilesystemErrors::kLayoutNotInUse},
      {"the inode bitmap marked free", 0, 0, base.InodeBitmapStart, FilesystemErrors::kLayoutNotInUse},
      {"the block bitmap moved to a block it marks free", SuperblockFormat::kBlockBitmapOffset, freeBlock, 0,
       FilesystemErrors::kLayoutNotInUse},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TMemoryContainer container(base.Image);
    // The block bitmap, a copy of the base's wherever the damaged superblock looks for it.
    std::vector<uint8_t> image = bitmap;
    if (c.freed != 0) image[c.freed / 8] &= static_cast<uint8_t>(~(1u << (c.freed % 8)));
    StorePlain(container, c.field == SuperblockFormat::kBlockBitmapOffset ? c.value : base.BlockBitmapStart, image);
    if (c.field != 0) {
      std::vector<uint8_t> bytes(8);
      StoreLittleEndian<uint64_t>(bytes.data(), c.value);
      if (c.field == SuperblockFormat::kBitmapBlocksOffset) bytes.resize(1);
      for (uint64_t copy : {SuperblockFormat::kSuperblockBlock, SuperblockFormat::kBackupSuperblockBlock})
        container.OverwriteRaw(copy * kFuzzBlockSize + c.field, bytes);
    }

    TEFilesystem fs;
    fs.SetBlockManagerSettings(FastSettings());
    fs.Init();
    try {
      fs.Mount(&container, reinterpret_cast<const uint8_t*>(kFuzzPassphrase.data()),
               static_cast<uint16_t>(kFuzzPassphrase.size()));
      ADD_FAILURE() << "the container mounted";
      fs.Unmount();
    } catch (const EFIntegrityException& error) {
      EXPECT_EQ(error.Message, std::u16string_view(c.message));
    }
    EXPECT_FALSE(fs.IsMounted());
  }
}

// A block bitmap that calls the root's inode block free offers it to the next new inode, which
// would share the root's record and object.
TEST_F(DamagedContainer, ANewInodeOnABlockThatIsAnInodeIsRefused) {
  const TFuzzBase& base = FuzzBase();
  std::vector<uint8_t> bitmap = BasePlainBlock(base.BlockBitmapStart);
  const uint64_t root = base.Inodes[0];
  bitmap[root / 8] &= static_cast<uint8_t>(~(1u << (root % 8)));
  StorePlain(container_, base.BlockBitmapStart, bitmap);

  Mount();
  EXPECT_THROW(fs_.Open(u"/new", 0x2A0, 0, odCreateNew, 0, 0), TInodeManager::InvalidInodeErr);
  EXPECT_FALSE(fs_.Exists(u"/new"));
  EXPECT_TRUE(fs_.Exists(u"/Private/docs/note3"));
}

// A superblock counting far more blocks than the container holds would make bitmaps of hundreds
// of megabytes: it counts as damaged, and the copy in block 1 stands in for it.
TEST_F(DamagedContainer, ASuperblockLargerThanItsContainerIsRefused) {
  const std::vector<uint8_t> tooMany{0x60, 0x2b, 0x01, 0x7a, 0, 0, 0, 0};
  container_.OverwriteRaw(SuperblockFormat::kTotalBlocksOffset, tooMany);
  Mount();
  EXPECT_TRUE(fs_.Exists(u"/Private/docs/note11"));
  fs_.Unmount();

  container_.OverwriteRaw(SuperblockFormat::kTotalBlocksOffset, tooMany);
  container_.OverwriteRaw(kFuzzBlockSize + SuperblockFormat::kTotalBlocksOffset, tooMany);
  EXPECT_THROW(Mount(), EFIntegrityException);
  EXPECT_FALSE(fs_.IsMounted());
}

TEST_F(DamagedContainer, ALayoutDamagedInBlock0AloneGivesWayToTheCopyInBlock1) {
  std::vector<uint8_t> bitmapStart(8);
  StoreLittleEndian<uint64_t>(bitmapStart.data(), FuzzBase().BlockBitmapStart);
  container_.OverwriteRaw(SuperblockFormat::kInodeBitmapOffset, bitmapStart);
  Mount();
  fs_.Close(fs_.Open(u"/new", 0x2A0, 0, odCreateNew, 0, 0));
  fs_.Unmount();
  Mount();
  EXPECT_TRUE(fs_.Exists(u"/new"));
  EXPECT_TRUE(fs_.Exists(u"/Private/docs/note11"));
  EXPECT_EQ(container_.RawBlock(SuperblockFormat::kSuperblockBlock), container_.RawBlock(1));
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzInputs, ::testing::ValuesIn(FuzzTargets().begin(), FuzzTargets().end()),
                         [](const auto& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace EFS::Testing
