/*
 * Runs the inode manager on a formatted volume and compares three views of each inode: the object
 * in memory, the bytes stored in the container, and the count of free blocks. Changes are made
 * inside transactions that either commit or roll back, and a remount drops the cached objects so
 * that the next read has to come from the container. Tests that care only about extent lists use
 * made-up extents, which leave the block bitmap alone; tests that count or free data blocks
 * allocate real ones.
 */
#include "engine/inode_manager.h"

#include <gtest/gtest.h>

#include <ctime>
#include <numeric>
#include <vector>

#include "engine/efilesystem.h"
#include "engine/inode_format.h"
#include "engine/inode_test_support.h"
#include "engine/journal.h"
#include "engine/little_endian.h"

using namespace EFS;
using EFS::Testing::FakeExtents;
using EFS::Testing::TFormattedVolume;

namespace {

// Real extents, allocated one by one inside the caller's transaction.
stream_list_t AllocateExtents(TBlockManager& blocks, const std::vector<uint16_t>& lengths) {
  // Each stream is copied into the list before it is closed, so the list does not depend on the
  // stream object. The length check matters because the callers compute free blocks from the
  // lengths they asked for.
  stream_list_t extents;
  for (uint16_t length : lengths) {
    TDataStream* stream = blocks.AllocStream(length, 0);
    EXPECT_EQ(stream->BlockCount, length);
    extents.push_back(*stream);
    blocks.CloseStream(stream);
  }
  return extents;
}

// Flags are compared too, although a stored extent record holds only a first block and a count. An
// inode read back therefore has to derive the flags again, which the remount tests rely on.
bool SameExtents(const stream_list_t& a, const stream_list_t& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].FirstBlock != b[i].FirstBlock || a[i].BlockCount != b[i].BlockCount || a[i].Flags != b[i].Flags)
      return false;
  return true;
}

// What the container holds for an inode, read at the format's literal offsets.
struct TStoredLayout {
  uint32_t extentCount = 0;
  uint16_t extensionBlockCount = 0;
  uint64_t indexBlock = 0;
  // One entry for each ExtentBlock, in the order in which the index block lists them.
  std::vector<uint16_t> recordsPerExtentBlock;
};

// An inode's number is also the block that holds its record, so the record is read straight from
// that block. With an index block, entry i at byte i * 8 names an ExtentBlock, whose first two
// bytes count its records. The manager's own decoding is bypassed, so an error made both when
// writing and when reading still shows up.
TStoredLayout StoredLayout(TFormattedVolume& volume, uint64_t inode) {
  const std::vector<uint8_t> record = volume.ReadBlock(inode);
  TStoredLayout layout;
  EXPECT_EQ(LoadLittleEndian<uint32_t>(record.data()), 0x36B7C1BAu);
  EXPECT_EQ(LoadLittleEndian<uint64_t>(record.data() + 4), inode);
  layout.extentCount = LoadLittleEndian<uint32_t>(record.data() + 50);
  layout.extensionBlockCount = LoadLittleEndian<uint16_t>(record.data() + 54);
  layout.indexBlock = LoadLittleEndian<uint64_t>(record.data() + 56);
  if (layout.indexBlock != 0) {
    const std::vector<uint8_t> index = volume.ReadBlock(layout.indexBlock);
    for (size_t i = 0; i < layout.extensionBlockCount; ++i) {
      const std::vector<uint8_t> block = volume.ReadBlock(LoadLittleEndian<uint64_t>(index.data() + i * 8));
      layout.recordsPerExtentBlock.push_back(LoadLittleEndian<uint16_t>(block.data()));
    }
  }
  return layout;
}

// Passes only if the action throws Error, or a type derived from it, with exactly this message. An
// exception of another type is not caught here and fails the test through the framework.
template <typename Error>
void ExpectError(const char16_t* message, auto&& action) {
  try {
    action();
    ADD_FAILURE() << "no error raised";
  } catch (const Error& e) {
    EXPECT_EQ(e.Message, message);
  }
}

}  // namespace

// Saves inodes on both sides of each point where the layout changes, then reads them back after a
// remount. The sizes exceed 32 bits, so a size cut to four bytes would be noticed.
TEST(InodeManager, RecordsOfEveryExtentCountSurviveARemount) {
  const struct {
    size_t extents;
    uint16_t attributes;
    // The records expected in each ExtentBlock once the first 200 extents are in the inode record:
    // 601 leaves 401, stored as 400 and 1, while 205'000 fills 512 blocks with 400 each.
    std::vector<uint16_t> perExtentBlock;
  } cases[] = {
      {1, eaFile, {}},      {200, eaFile, {}},       {201, eaDirectory, {1}},
      {600, eaFile, {400}}, {601, eaFile, {400, 1}}, {205'000, eaFile, std::vector<uint16_t>(512, 400)},
  };
  TFormattedVolume volume(8192);
  const std::time_t before = std::time(nullptr);
  std::vector<uint64_t> numbers;
  for (const auto& c : cases) {
    volume.Transaction([&] {
      // Each inode gets a parent of its own, so that the parent number stored in the record is not
      // zero and can be checked after the remount.
      TInode* root = volume.Inodes().CreateInode(nullptr, eaDirectory);
      TInode* inode = volume.Inodes().CreateInode(root, c.attributes);
      EXPECT_EQ(inode->Parent(), root->Number());
      EXPECT_EQ(inode->Pins(), 0);
      EXPECT_GE(inode->CreationTime(), before);
      inode->SetSize(0x1'2345'6789ULL + c.extents);
      inode->ChangeExtents() = FakeExtents(c.extents, inode->ExtentFlags());
      volume.Inodes().WriteInode(inode);
      numbers.push_back(inode->Number());
    });
  }

  volume.Remount();
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.extents);
    // Proves that the remount emptied the cache; otherwise the checks below would only compare the
    // old object with itself.
    EXPECT_FALSE(volume.Inodes().IsCached(numbers[i]));
    TInode* inode = volume.Inodes().GetInode(numbers[i]);
    EXPECT_EQ(inode->Pins(), 1);
    EXPECT_EQ(inode->Attributes(), c.attributes);
    EXPECT_EQ(inode->Size(), 0x1'2345'6789ULL + c.extents);
    EXPECT_GE(inode->ModificationTime(), before);
    EXPECT_NE(inode->Parent(), 0u);
    // The expected flags depend on the attributes: extents of a directory come back as
    // sfJournaled, those of a file with no flags.
    EXPECT_TRUE(SameExtents(inode->Extents(), FakeExtents(c.extents, c.attributes == eaDirectory ? sfJournaled : 0)));
    // The second GetInode returns the same object but adds a pin, which is why two releases follow
    // before the pin count is back at 0.
    EXPECT_EQ(volume.Inodes().GetInode(numbers[i]), inode) << "one object per inode";
    volume.Inodes().ReleaseInode(inode);
    volume.Inodes().ReleaseInode(inode);
    EXPECT_EQ(inode->Pins(), 0);

    const TStoredLayout layout = StoredLayout(volume, numbers[i]);
    EXPECT_EQ(layout.extentCount, c.extents);
    EXPECT_EQ(layout.extensionBlockCount, c.perExtentBlock.size());
    EXPECT_EQ(layout.indexBlock != 0, !c.perExtentBlock.empty());
    EXPECT_EQ(layout.recordsPerExtentBlock, c.perExtentBlock);
    EXPECT_EQ(inode->ExtensionBlocks().size(), c.perExtentBlock.size());
  }
}

// Moves one inode up and down across the ExtentBlock boundaries and accounts for every block after
// each step. The extents are not allocated, so only ExtentBlocks and the index block change the
// number of free blocks.
TEST(InodeManager, ExtentBlocksNoLongerNeededAreFreed) {
  TFormattedVolume volume;
  TInode* inode = nullptr;
  volume.Transaction([&] { inode = volume.Inodes().CreateInode(nullptr, eaFile); });
  const uint64_t freeWithEmptyInode = volume.FreeBlocks();
  const stream_list_t all = FakeExtents(1000);

  const struct {
    size_t extents;
    size_t extentBlocks;
  } steps[] = {{200, 0}, {201, 1}, {600, 1}, {601, 2}, {1000, 2}, {601, 2}, {600, 1}, {201, 1}, {200, 0}, {0, 0}};
  std::vector<uint64_t> everUsed;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.extents);
    volume.Transaction([&] {
      inode->ChangeExtents().assign(all.begin(), all.begin() + static_cast<ptrdiff_t>(step.extents));
      volume.Inodes().WriteInode(inode);
    });
    EXPECT_EQ(inode->ExtensionBlocks().size(), step.extentBlocks);
    EXPECT_EQ(inode->IndexBlock() != 0, step.extentBlocks > 0);
    // The index block exists only while there is at least one ExtentBlock. With 601 extents the
    // overhead is 2 + 1 = 3 blocks, with 200 it is 0.
    const uint64_t overhead = step.extentBlocks + (step.extentBlocks > 0 ? 1 : 0);
    EXPECT_EQ(volume.FreeBlocks(), freeWithEmptyInode - overhead);
    // Block numbers are gathered at every step, as a block may be given up and another taken
    // later. The last step has no extents, so none of them may still be marked used.
    for (uint64_t block : inode->ExtensionBlocks()) everUsed.push_back(block);
    if (inode->IndexBlock()) everUsed.push_back(inode->IndexBlock());
  }
  for (uint64_t block : everUsed) EXPECT_FALSE(volume.BlockUsed(block)) << "block " << block << " leaked";

  // The free count must also hold after a remount, which shows that the released blocks were freed
  // in the container and not just in memory.
  volume.Remount();
  EXPECT_EQ(volume.FreeBlocks(), freeWithEmptyInode);
}

// An extent is freed whole or kept whole. With extents of two 4096-byte blocks, the second begins
// at byte 8192: a size of 8192 frees it, and 8193 keeps it because one byte lies inside.
TEST(InodeManager, TrimFreesOnlyExtentsThatBeginAtOrBeyondTheSize) {
  const struct {
    std::vector<uint16_t> lengths;
    uint64_t size;
    // How many extents remain, counted from the front. For 601 one-block extents and a size of 450
    // * 4096 + 1, the extent at index 450 still holds the last byte, so 451 stay.
    size_t kept;
  } cases[] = {
      {{3}, 5000, 1},  // the size ends inside the extent: it stays whole
      {{3}, 0, 0},
      {{2, 2, 2}, 8192, 1},
      {{2, 2, 2}, 8193, 2},
      {{2, 2, 2}, 3 * 8192, 3},
      {{2, 2, 2}, 1'000'000, 3},
      {std::vector<uint16_t>(601, 1), 150 * 4096, 150},  // its ExtentBlocks and index block go too
      {std::vector<uint16_t>(601, 1), 450 * 4096 + 1, 451},
  };
  TFormattedVolume volume;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lengths.size() << " extents, size " << c.size);
    TInode* inode = nullptr;
    // Taken anew for each case, since the inodes of earlier cases are not deleted and go on
    // holding their blocks.
    const uint64_t freeBefore = volume.FreeBlocks();
    volume.Transaction([&] {
      inode = volume.Inodes().CreateInode(nullptr, eaFile);
      inode->ChangeExtents() = AllocateExtents(volume.Blocks(), c.lengths);
      inode->SetSize(uint64_t{4096} * std::accumulate(c.lengths.begin(), c.lengths.end(), 0u));
      volume.Inodes().WriteInode(inode);
    });
    // A copy, because TrimExtents shortens the inode's list and the freed extents must still be
    // found in the bitmap afterwards.
    const stream_list_t original = inode->Extents();

    volume.Transaction([&] {
      inode->SetSize(c.size);
      volume.Inodes().TrimExtents(inode);
    });
    ASSERT_EQ(inode->ExtentCount(), c.kept);
    uint64_t keptBlocks = 0;
    for (size_t i = 0; i < original.size(); ++i) {
      if (i < c.kept) keptBlocks += original[i].BlockCount;
      EXPECT_EQ(volume.BlockUsed(original[i].FirstBlock), i < c.kept) << "extent " << i;
    }
    const size_t extentBlocks = InodeFormat::ExtensionBlocksFor(c.kept);
    EXPECT_EQ(inode->ExtensionBlocks().size(), extentBlocks);
    // The 1 is the inode record. Where 451 one-block extents are kept, the volume is down by 1 +
    // 451 + 1 ExtentBlock + 1 index block = 454 blocks.
    EXPECT_EQ(volume.FreeBlocks(), freeBefore - 1 - keptBlocks - extentBlocks - (extentBlocks > 0 ? 1 : 0));
    // WriteInode is not called after the trim, so this also checks that TrimExtents stores the
    // shortened record itself.
    EXPECT_EQ(StoredLayout(volume, inode->Number()).extentCount, c.kept);
  }
}

TEST(InodeManager, DeletingAnInodeReturnsEveryBlockItHeld) {
  TFormattedVolume volume;
  const uint64_t freeBefore = volume.FreeBlocks();
  TInode* inode = nullptr;
  volume.Transaction([&] {
    inode = volume.Inodes().CreateInode(nullptr, eaFile);
    inode->ChangeExtents() = AllocateExtents(volume.Blocks(), std::vector<uint16_t>(1000, 1));
    volume.Inodes().WriteInode(inode);
  });
  // DeleteInode sets the caller's pointer to null, so the number has to be saved before the call.
  const uint64_t number = inode->Number();
  ASSERT_EQ(inode->ExtensionBlocks().size(), 2u);
  // 1000 data blocks, 2 ExtentBlocks for the 800 extents beyond the first 200, the index block and
  // the record: 1004 blocks in all, which the deletion must give back.
  EXPECT_EQ(volume.FreeBlocks(), freeBefore - 1000 - 2 - 1 - 1);

  volume.Transaction([&] { volume.Inodes().DeleteInode(inode); });
  EXPECT_EQ(inode, nullptr);
  EXPECT_EQ(volume.FreeBlocks(), freeBefore);
  EXPECT_FALSE(volume.BlockUsed(number));
  EXPECT_FALSE(volume.InodeBitSet(number));
  EXPECT_FALSE(volume.Inodes().IsCached(number));

  volume.Remount();
  EXPECT_EQ(volume.FreeBlocks(), freeBefore);
  ExpectError<TInodeManager::InvalidInodeErr>(u"Inode does not exist!", [&] { volume.Inodes().GetInode(number); });
}

// Reading an inode has to pass two checks, each with its own message: the number must be set in
// the inode bitmap, and the block must begin with a valid record. The same data block is tried
// first without its bit and then with it.
TEST(InodeManager, RefusesNumbersThatHoldNoInode) {
  TFormattedVolume volume;
  uint64_t dataBlock = 0;
  volume.Transaction([&] {
    // A block of directory-like data, written through a journaled stream.
    TDataStream* stream = volume.Blocks().AllocStream(1, sfJournaled);
    dataBlock = stream->FirstBlock;
    std::vector<uint8_t> bytes(4096, 0x5A);
    volume.Blocks().WriteStream(stream, bytes.data(), 4096, 1);
    volume.Blocks().CloseStream(stream);
  });

  ExpectError<TInodeManager::InvalidInodeErr>(u"Inode does not exist!", [&] { volume.Inodes().GetInode(dataBlock); });

  // Setting the bit by hand gets the read past the bitmap check, so that only the contents of the
  // block can make it fail.
  volume.Blocks().GetInodeBitmap()->SetBit(dataBlock);
  ExpectError<TInodeManager::InvalidInodeErr>(u"Invalid inode signature!",
                                              [&] { volume.Inodes().GetInode(dataBlock); });
  EXPECT_FALSE(volume.Inodes().IsCached(dataBlock)) << "a failed read leaves nothing in the cache";
  // The same failure can also be caught as an EFIntegrityException, for callers that do not name
  // the manager's own error type. It is raised again on a repeated read.
  EXPECT_THROW(volume.Inodes().GetInode(dataBlock), EFIntegrityException);
}

TEST(InodeManager, RefusesRecordsThatListMoreExtentsThanTheFormatHolds) {
  TFormattedVolume volume;
  TInode* inode = nullptr;
  volume.Transaction([&] {
    inode = volume.Inodes().CreateInode(nullptr, eaFile);
    inode->ChangeExtents() = FakeExtents(601);
    volume.Inodes().WriteInode(inode);
  });
  const uint64_t number = inode->Number();
  // 601 extents are 200 in the record, 400 in the first ExtentBlock and 1 in the second, so the
  // second block's count is 1 before it is patched.
  const uint64_t secondExtentBlock = inode->ExtensionBlocks()[1];

  // Overwrites two bytes of a block through a one-block journaled stream in a transaction of its
  // own. The inode manager is not involved, so it cannot refuse the bad value or correct it.
  auto patch = [&](uint64_t block, size_t offset, uint16_t value) {
    volume.Transaction([&] {
      TDataStream* stream = volume.Blocks().OpenStream(1, sfJournaled, block);
      uint8_t bytes[2];
      StoreLittleEndian<uint16_t>(bytes, value);
      volume.Blocks().SeekStream(stream, offset);
      volume.Blocks().WriteStream(stream, bytes, 2, 1);
      volume.Blocks().CloseStream(stream);
    });
  };
  // The damaged record is read into a separate object. GetInode could hand back the cached inode,
  // which was filled before the damage.
  TInode probe(number);
  patch(secondExtentBlock, 0, 401);
  ExpectError<TInodeManager::InvalidInodeErr>(u"Invalid inode signature!", [&] { volume.Inodes().ReadInode(&probe); });
  // The first damage is undone before the second, so the next refusal can only come from the block
  // count at offset 54: 513 is one more than the format's 512.
  patch(secondExtentBlock, 0, 1);
  patch(number, 54, 513);
  ExpectError<TInodeManager::InvalidInodeErr>(u"Invalid inode signature!", [&] { volume.Inodes().ReadInode(&probe); });
  EXPECT_EQ(probe.ExtentCount(), 0u) << "a failed read changes nothing";
}

// The limit is enforced in two places. AppendExtent refuses the extra extent at once, while
// ChangeExtents hands out the list itself and lets it grow to 205'001, so WriteInode has to refuse
// as well.
TEST(InodeManager, AnInodeListsAtMost205000Extents) {
  TFormattedVolume volume(8192);
  TInode* inode = nullptr;
  volume.Transaction([&] {
    inode = volume.Inodes().CreateInode(nullptr, eaFile);
    inode->ChangeExtents() = FakeExtents(205'000);
    volume.Inodes().WriteInode(inode);
  });

  TDataStream extra;
  extra.FirstBlock = 7;
  extra.BlockCount = 1;
  ExpectError<TInode::TooManyExtentsErr>(u"File is too fragmented!", [&] { inode->AppendExtent(extra); });
  EXPECT_EQ(inode->ExtentCount(), 205'000u);

  // Measured with the full inode in place: the refused write must neither keep new blocks nor lose
  // any of the 512 ExtentBlocks and the index block.
  const uint64_t freeBefore = volume.FreeBlocks();
  EXPECT_THROW(volume.Transaction([&] {
    inode->ChangeExtents().push_back(extra);
    volume.Inodes().WriteInode(inode);
  }),
               TInode::TooManyExtentsErr);
  EXPECT_EQ(inode->ExtentCount(), 205'000u) << "the rollback restored the record's extents";
  EXPECT_EQ(volume.FreeBlocks(), freeBefore);
  EXPECT_EQ(StoredLayout(volume, inode->Number()).extentCount, 205'000u);
}

// Rolls back two kinds of change, one already written with WriteInode and one made only in memory.
// The same pointer is used throughout, so a rollback has to restore the object in place rather
// than replace it.
TEST(InodeManager, RollbackReturnsChangedInodesToTheirCommittedRecord) {
  TFormattedVolume volume;
  TInode* inode = nullptr;
  volume.Transaction([&] {
    inode = volume.Inodes().CreateInode(nullptr, eaFile);
    inode->ChangeExtents() = AllocateExtents(volume.Blocks(), {1});
    inode->SetSize(100);
    volume.Inodes().WriteInode(inode);
  });
  const stream_list_t committed = inode->Extents();
  const uint64_t freeBefore = volume.FreeBlocks();

  // A write that grew the file and wrote its inode, then failed.
  uint64_t grownBlock = 0;
  volume.Blocks().BeginTransaction();
  // These four blocks are allocated inside the transaction, so the rollback must free them in the
  // bitmap as well as drop their extent from the inode.
  const stream_list_t grown = AllocateExtents(volume.Blocks(), {4});
  grownBlock = grown[0].FirstBlock;
  inode->AppendExtent(grown[0]);
  inode->SetSize(20000);
  inode->SetModificationTime(inode->ModificationTime() + 100);
  volume.Inodes().WriteInode(inode);
  volume.Blocks().Rollback();
  EXPECT_EQ(inode->Size(), 100u);
  EXPECT_TRUE(SameExtents(inode->Extents(), committed));
  EXPECT_FALSE(volume.BlockUsed(grownBlock));
  EXPECT_EQ(volume.FreeBlocks(), freeBefore);

  // A change that failed before the inode was written.
  volume.Blocks().BeginTransaction();
  // WriteInode is not called here, so the rollback has to learn of the change from the setter and
  // from ChangeExtents themselves.
  inode->SetAttributes(eaFile | eaHidden);
  inode->ChangeExtents().clear();
  volume.Blocks().Rollback();
  EXPECT_EQ(inode->Attributes(), eaFile);
  EXPECT_TRUE(SameExtents(inode->Extents(), committed));

  // The inode keeps working after rollbacks.
  volume.Transaction([&] {
    // A committed write after two rollbacks shows that no leftover state blocks or undoes later
    // changes; the remount then confirms that it reached the container.
    inode->SetSize(50);
    volume.Inodes().WriteInode(inode);
  });
  const uint64_t number = inode->Number();
  volume.Remount();
  TInode* reread = volume.Inodes().GetInode(number);
  EXPECT_EQ(reread->Size(), 50u);
  EXPECT_TRUE(SameExtents(reread->Extents(), committed));
}

// A committed change that only a later write puts into the record (the modification time of a
// write in place, written at Close) stays when a later transaction is rolled back, also after
// the journal refused that transaction's commit.
TEST(InodeManager, RollbackReturnsInodesToTheirStateAtTheTransactionsStart) {
  const struct {
    const char* what;
    bool commitRefused;
  } cases[] = {{"rolled back", false}, {"rolled back after a refused commit", true}};
  TFormattedVolume volume;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TInode* file = nullptr;
    TInode* other = nullptr;
    volume.Transaction([&] {
      file = volume.Inodes().CreateInode(nullptr, eaFile);
      other = volume.Inodes().CreateInode(nullptr, eaFile);
    });
    // The record holds the value called stored, and the next transaction commits stored + 100
    // without WriteInode. Memory and record now differ on purpose: a rollback that simply read the
    // record again would lose the 100.
    const int32_t stored = file->ModificationTime();
    volume.Transaction([&] { file->SetModificationTime(stored + 100); });

    volume.Blocks().BeginTransaction();
    // One value is set before WriteInode and another after it, so the rollback has to discard both
    // stored + 200 and stored + 300. The other inode is changed but not written, to check that
    // more than one inode is restored.
    file->SetModificationTime(stored + 200);
    file->SetSize(5000);
    volume.Inodes().WriteInode(file);
    file->SetModificationTime(stored + 300);
    other->SetAttributes(eaFile | eaHidden);
    if (c.commitRefused) {
      // More journaled blocks than the journal holds.
      TDataStream* metadata = volume.Blocks().AllocStream(1021, sfJournaled);
      ASSERT_EQ(metadata->BlockCount, 1021);
      const std::vector<uint8_t> bytes(1021 * 4096, 'j');
      volume.Blocks().WriteStream(metadata, bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
      volume.Blocks().CloseStream(metadata);
      // A refused commit leaves the transaction open, and the Rollback below ends it in both
      // cases.
      EXPECT_THROW(volume.Blocks().Commit(), TJournal::Err);
    }
    volume.Blocks().Rollback();

    EXPECT_EQ(file->ModificationTime(), stored + 100);
    EXPECT_EQ(file->Size(), 0u);
    EXPECT_EQ(other->Attributes(), eaFile);
    // A fresh object shows what the container's record holds: still stored and size 0, so neither
    // the committed change in memory nor the write that was rolled back has reached it.
    TInode record(file->Number());
    volume.Inodes().ReadInode(&record);
    EXPECT_EQ(record.ModificationTime(), stored);
    EXPECT_EQ(record.Size(), 0u);
  }
}

TEST(InodeManager, RollbackOfAShrinkKeepsTheExtentBlocks) {
  TFormattedVolume volume;
  TInode* inode = nullptr;
  volume.Transaction([&] {
    inode = volume.Inodes().CreateInode(nullptr, eaFile);
    inode->ChangeExtents() = FakeExtents(601);
    volume.Inodes().WriteInode(inode);
  });
  // Both are copied before the shrink, because writing the inode with 10 extents empties its list
  // of ExtentBlocks and sets its index block to 0.
  const std::vector<uint64_t> extentBlocks = inode->ExtensionBlocks();
  const uint64_t indexBlock = inode->IndexBlock();

  volume.Blocks().BeginTransaction();
  inode->ChangeExtents().resize(10);
  volume.Inodes().WriteInode(inode);
  EXPECT_EQ(inode->IndexBlock(), 0u);
  volume.Blocks().Rollback();

  EXPECT_EQ(inode->ExtentCount(), 601u);
  // The very same block numbers must return, not just as many blocks. The stored record still
  // points to them, so they must also be marked used again, or a later allocation could overwrite
  // the extent list.
  EXPECT_EQ(inode->ExtensionBlocks(), extentBlocks);
  EXPECT_EQ(inode->IndexBlock(), indexBlock);
  for (uint64_t block : extentBlocks) EXPECT_TRUE(volume.BlockUsed(block));
  EXPECT_TRUE(volume.BlockUsed(indexBlock));
  EXPECT_EQ(StoredLayout(volume, inode->Number()).recordsPerExtentBlock, (std::vector<uint16_t>{400, 1}));
}

// An inode created in a transaction has no committed state to go back to. The rollback has to
// remove it from the cache, clear its bit in the inode bitmap and free its block.
TEST(InodeManager, RollbackForgetsInodesItsTransactionCreated) {
  TFormattedVolume volume;
  const uint64_t freeBefore = volume.FreeBlocks();
  volume.Blocks().BeginTransaction();
  TInode* created = volume.Inodes().CreateInode(nullptr, eaFile);
  // Read before the rollback, so that the checks below do not depend on what the object holds once
  // the manager has forgotten it.
  const uint64_t number = created->Number();
  volume.Blocks().Rollback();

  EXPECT_FALSE(volume.Inodes().IsCached(number));
  EXPECT_FALSE(volume.InodeBitSet(number));
  EXPECT_EQ(volume.FreeBlocks(), freeBefore);
  ExpectError<TInodeManager::InvalidInodeErr>(u"Inode does not exist!", [&] { volume.Inodes().GetInode(number); });
  // Whoever still holds the object cannot write it into a block that is free again.
  volume.Blocks().BeginTransaction();
  ExpectError<TInodeManager::InvalidInodeErr>(u"Inode does not exist!", [&] { volume.Inodes().WriteInode(created); });
  volume.Blocks().Rollback();
}

// A write of the record rewrites only the ExtentBlocks from the one whose extents changed: each
// change below, committed or rolled back, must leave the container holding the extents that memory
// holds, whether an extent was added, the last one grown, the extents replaced, or nothing changed
// but the size.
TEST(InodeManager, ExtentBlocksFollowEveryKindOfExtentChange) {
  TFormattedVolume volume;
  TInode* inode = nullptr;
  volume.Transaction([&] {
    inode = volume.Inodes().CreateInode(nullptr, eaDirectory);
    // 998 extents put 200 in the record, 400 in the first ExtentBlock and 398 in the second. That
    // leaves room for two more before a third ExtentBlock is needed.
    inode->ChangeExtents() = FakeExtents(998, sfJournaled);
    volume.Inodes().WriteInode(inode);
  });
  const uint64_t number = inode->Number();
  // Extents and size are copied first, because the remount discards the cached objects. The lambda
  // captures inode by reference and points it at the newly read object, which the following steps
  // then change.
  auto expectStoredAsInMemory = [&](const char* step) {
    SCOPED_TRACE(step);
    const stream_list_t inMemory = inode->Extents();
    const uint64_t size = inode->Size();
    volume.Remount();
    inode = volume.Inodes().GetInode(number);
    volume.Inodes().ReleaseInode(inode);
    EXPECT_TRUE(SameExtents(inode->Extents(), inMemory));
    EXPECT_EQ(inode->Size(), size);
    EXPECT_EQ(StoredLayout(volume, number).extentCount, inMemory.size());
  };
  auto extent = [](uint64_t first, uint16_t count) {
    TDataStream added;
    added.FirstBlock = first;
    added.BlockCount = count;
    // Extents of a directory are read back with sfJournaled, so an added one needs the same flag
    // or SameExtents would report a difference after the remount.
    added.Flags = sfJournaled;
    return added;
  };

  volume.Transaction([&] {
    inode->AppendExtent(extent(2'000'000, 3));
    volume.Inodes().WriteInode(inode);
  });
  expectStoredAsInMemory("an extent added to the last ExtentBlock");

  volume.Transaction([&] {
    // The number of extents stays at 999 here, so a write that looked only for a longer or shorter
    // list would miss this change.
    inode->ChangeLastExtent().BlockCount = 7;
    volume.Inodes().WriteInode(inode);
  });
  expectStoredAsInMemory("the last extent grown in place");

  volume.Transaction([&] {
    // The first extent is number 1000 and fills the second ExtentBlock. The other is number 1001
    // and opens a third one, so a single write has to update an old block and add a new one.
    inode->AppendExtent(extent(2'100'000, 1));
    inode->AppendExtent(extent(2'200'000, 2));
    volume.Inodes().WriteInode(inode);
  });
  EXPECT_EQ(StoredLayout(volume, number).extensionBlockCount, 3);
  expectStoredAsInMemory("extents added into a new ExtentBlock");

  // The size changes first, so that the transaction held the inode without its extents.
  volume.Blocks().BeginTransaction();
  inode->SetSize(4096);
  volume.Inodes().WriteInode(inode);
  inode->AppendExtent(extent(2'300'000, 1));
  volume.Inodes().WriteInode(inode);
  volume.Blocks().Rollback();
  // Back to the 1001 extents of the last commit, and to size 0, as no earlier step had set a size.
  EXPECT_EQ(inode->ExtentCount(), 1001u);
  EXPECT_EQ(inode->Size(), 0u);
  expectStoredAsInMemory("a change of size and extents rolled back");

  volume.Transaction([&] {
    inode->SetSize(8192);
    volume.Inodes().WriteInode(inode);
  });
  expectStoredAsInMemory("only the size changed");

  volume.Transaction([&] {
    // 650 extents leave 450 beyond the record, stored as 400 and 50, so the third ExtentBlock is
    // dropped. The first extent changes too, so the part of the list kept in the record itself has
    // to follow.
    stream_list_t replaced = FakeExtents(650, sfJournaled);
    replaced[0].FirstBlock = 3'000'000;
    inode->ChangeExtents() = replaced;
    volume.Inodes().WriteInode(inode);
  });
  EXPECT_EQ(StoredLayout(volume, number).extensionBlockCount, 2);
  expectStoredAsInMemory("the extents replaced by fewer");
}
