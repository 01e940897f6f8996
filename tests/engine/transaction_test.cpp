// Transactions of the block manager: what a commit makes final and what a rollback undoes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/block_manager.h"
#include "engine/journal.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using Testing::TMemoryContainer;
using Testing::TTestVolume;

// Runs the block manager over a container held in memory and compares free counts, bitmaps, stream
// contents and listener calls before and after transactions that commit, roll back or are refused.
// Tests take streams through Hold, change them with Write, and end the transaction on the manager.
// What they then compare is either the manager's own view or, after a flush or an unmount, the
// bytes the container holds. The container outlives an unmount, so a later mount shows what was
// really stored. A second fixture alters only the journal settings, to keep committed transactions
// waiting together in one group.
constexpr uint32_t kBlockSize = 4096;

class CountingListener final : public ITransactionListener {
 public:
  void TransactionBegun() override { ++begun; }
  void TransactionCommitted() override { ++commits; }
  void TransactionRolledBack() override { ++rollbacks; }
  int begun = 0;
  int commits = 0;
  int rollbacks = 0;
};

class TransactionTest : public ::testing::Test {
 protected:
  using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;

  // The default volume is 4096 blocks of 4096 bytes, 16 MiB. The 64-bit block count makes the
  // product a 64-bit one too.
  explicit TransactionTest(const TBlockManagerSettings& settings = Testing::FastSettings(), uint64_t blocks = 4096)
      : container_(blocks * kBlockSize), volume_(container_, settings) {}

  void SetUp() override {
    volume_.Format();
    // Registered after formatting, so whatever transactions Format may run are not in the counts
    // the tests check.
    Manager().AddTransactionListener(&listener_);
  }
  // The listener is declared last and so destroyed before the volume; it has to be unregistered
  // while both still exist.
  void TearDown() override { Manager().RemoveTransactionListener(&listener_); }

  TBlockManager& Manager() { return volume_.Manager(); }

  // Ties a stream to CloseStream on this fixture's manager. Closing does not free the blocks; that
  // takes FreeStream or a rollback of the allocation.
  TStream Hold(TDataStream* stream) {
    return TStream(stream, [this](TDataStream* held) { Manager().CloseStream(held); });
  }

  // Starts at offset 0 on each call, so a second Write replaces the beginning of the first instead
  // of following it.
  void Write(TDataStream* stream, const std::string& text) {
    Manager().SeekStream(stream, 0);
    Manager().WriteStream(stream, text.data(), static_cast<uint32_t>(text.size()), 1);
  }

  std::string Read(TDataStream* stream, size_t bytes) {
    std::string text(bytes, '\0');
    Manager().SeekStream(stream, 0);
    Manager().ReadStream(stream, text.data(), static_cast<uint32_t>(bytes), 1);
    return text;
  }

  // The block bitmap's pages as the journal holds them.
  std::vector<uint8_t> CommittedBitmap() {
    TStream stream = Hold(Manager().OpenStream(Manager().Superblock().BitmapBlocks(), sfJournaled,
                                               Manager().Superblock().BlockBitmapStart()));
    std::vector<uint8_t> bytes(Manager().GetBlockBitmap()->ByteSize());
    Manager().ReadStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
    return bytes;
  }

  // Returns a copy, so a snapshot taken before a transaction keeps its bytes while the live bitmap
  // changes.
  std::vector<uint8_t> BitmapInMemory() {
    TBlockBitmap& bitmap = *Manager().GetBlockBitmap();
    return std::vector<uint8_t>(bitmap.Image(), bitmap.Image() + bitmap.ByteSize());
  }

  bool AnyPageDirty() {
    for (TBlockBitmap* bitmap : {Manager().GetBlockBitmap(), Manager().GetInodeBitmap()}) {
      for (uint16_t page = 0; page < bitmap->PageCount(); ++page) {
        if (bitmap->IsPageDirty(page)) return true;
      }
    }
    return false;
  }

  // The volume is built on the container, so the container must be declared first: it is then
  // constructed before the volume and destroyed after it.
  TMemoryContainer container_;
  TTestVolume volume_;
  CountingListener listener_;
};

TEST_F(TransactionTest, RollbackReturnsAllocatedBlocksBitmapsAndCounts) {
  const uint64_t free = Manager().Superblock().FreeBlocks();
  const std::vector<uint8_t> bitmap = BitmapInMemory();

  Manager().BeginTransaction();
  TStream data = Hold(Manager().AllocStream(5, 0));
  Write(data.get(), std::string(3 * kBlockSize, 'd'));
  TStream metadata = Hold(Manager().AllocStream(2, sfJournaled));
  Write(metadata.get(), "inode");
  // Changes the second bitmap as well, so that the rollback has both to restore.
  Manager().GetInodeBitmap()->SetBit(metadata->FirstBlock);
  const uint64_t first = data->FirstBlock;
  Manager().Rollback();

  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free);
  EXPECT_EQ(BitmapInMemory(), bitmap);
  EXPECT_FALSE(Manager().GetInodeBitmap()->TestBit(metadata->FirstBlock));
  EXPECT_FALSE(AnyPageDirty()) << "the bitmaps are back at their committed state";
  EXPECT_FALSE(Manager().IsCached(first));
  EXPECT_EQ(listener_.rollbacks, 1);

  // Neither leaked nor doubly used: every free block can be taken exactly once.
  Manager().BeginTransaction();
  // Each stream closes at the end of its statement but its blocks stay taken, so the free count
  // falls to zero and the loop ends. The sum uses the BlockCount received, not the size asked for.
  uint64_t taken = 0;
  while (Manager().Superblock().FreeBlocks() > 0) taken += Hold(Manager().AllocStream(kMaxStreamBlocks, 0))->BlockCount;
  EXPECT_EQ(taken, free);
  EXPECT_TRUE(Manager().GetBlockBitmap()->TestBit(first));
  EXPECT_THROW(Manager().AllocStream(1, 0), TBlockManager::OutOfBlocksErr);
  Manager().Commit();
}

TEST_F(TransactionTest, RollbackOfAFreeKeepsTheBlocksAndTheirUnwrittenData) {
  Manager().BeginTransaction();
  TStream data = Hold(Manager().AllocStream(2, 0));
  Manager().Commit();
  const std::string text(2 * kBlockSize, 'k');
  Write(data.get(), text);  // dirty in the cache, not yet on the container
  // Read after the commit, so the two blocks are already missing from this count.
  const uint64_t free = Manager().Superblock().FreeBlocks();

  Manager().BeginTransaction();
  Manager().FreeStream(data.get());
  // The count rises inside the transaction already, before anything is final.
  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free + 2);
  Manager().Rollback();

  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free);
  EXPECT_TRUE(Manager().GetBlockBitmap()->TestBit(data->FirstBlock));
  EXPECT_TRUE(Manager().GetBlockBitmap()->TestBit(data->FirstBlock + 1));
  // If the free had dropped the cached pages, the rollback would bring back the blocks without
  // their text. Flushing and then reading the second block from the container shows that the dirty
  // data survived.
  Manager().FlushAll();
  const std::vector<uint8_t> stored = Testing::DecryptedBlock(container_, data->FirstBlock + 1);
  EXPECT_EQ(std::string(stored.begin(), stored.end()), text.substr(kBlockSize));
}

TEST_F(TransactionTest, AfterAFailedAllocationOfEverythingTheBlocksCanBeAllocatedAgain) {
  Manager().BeginTransaction();
  // Keeps the streams open through the rollback, so their blocks have to come back while handles
  // to them still exist.
  std::vector<TStream> taken;
  EXPECT_THROW(
      {
        for (;;) taken.push_back(Hold(Manager().AllocStream(kMaxStreamBlocks, 0)));
      },
      TBlockManager::OutOfBlocksErr);
  Manager().Rollback();

  Manager().BeginTransaction();
  TStream stream = Hold(Manager().AllocStream(100, 0));
  EXPECT_EQ(stream->BlockCount, 100);
  Manager().Commit();
}

TEST_F(TransactionTest, RollbackLeavesTheCommittedVersionOfAJournaledBlock) {
  Manager().BeginTransaction();
  TStream metadata = Hold(Manager().AllocStream(1, sfJournaled));
  Write(metadata.get(), "committed");
  Manager().Commit();

  Manager().BeginTransaction();
  Write(metadata.get(), "discarded");
  EXPECT_EQ(Read(metadata.get(), 9), "discarded") << "a transaction reads its own changes";
  Manager().Rollback();
  EXPECT_EQ(Read(metadata.get(), 9), "committed");

  // Saved because the stream is closed before the remount; reopening by number then reads the
  // stored version rather than the earlier cache.
  const uint64_t block = metadata->FirstBlock;
  volume_.Unmount();
  metadata.reset();
  volume_.Mount();
  TStream reopened = Hold(Manager().OpenStream(1, sfJournaled, block));
  EXPECT_EQ(Read(reopened.get(), 9), "committed");
}

TEST_F(TransactionTest, OperationsOutsideATransactionAreRefusedWithTheJournalsMessages) {
  struct Refusal {
    const char* message;
    std::function<void()> call;
  };
  TStream metadata = Hold(Manager().OpenStream(1, sfJournaled, Manager().Superblock().BlockBitmapStart()));
  // The journal and the manager are called in turn, with no transaction open. The manager has to
  // let the journal's error through with its text unchanged.
  const Refusal refusals[] = {
      {"There is no active transaction to commit!", [this] { Manager().Journal().Commit(); }},
      {"There's no active transaction to roll back!", [this] { Manager().Rollback(); }},
      {"There is no active transaction!", [&] { Write(metadata.get(), "x"); }},
  };
  Manager().Journal().WaitUntilWritten();
  Manager().Unmount();
  volume_.Mount();
  for (const Refusal& refusal : refusals) {
    try {
      refusal.call();
      ADD_FAILURE() << refusal.message;
    } catch (const TJournal::Err& error) {
      EXPECT_EQ(error.Message, Platform::FromUtf8(refusal.message));
    }
  }
}

TEST_F(TransactionTest, ATransactionTooLargeForTheJournalIsRefusedAtCommitAndRollsBack) {
  const uint64_t free = Manager().Superblock().FreeBlocks();
  Manager().BeginTransaction();
  // The 1021 journaled blocks alone are not the whole load: allocating them also changes the block
  // bitmap, which the same commit must carry.
  TStream metadata = Hold(Manager().AllocStream(1021, sfJournaled));
  Write(metadata.get(), std::string(1021 * kBlockSize, 'j'));
  try {
    Manager().Commit();
    ADD_FAILURE() << "1021 blocks and the bitmap need more pages than the journal has";
  } catch (const TJournal::Err& error) {
    EXPECT_EQ(error.Message, u"Transaction does not fit into the journal!");
  }
  EXPECT_EQ(listener_.commits, 0) << "a refused commit leaves the transaction open";
  Manager().Rollback();
  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free);
  EXPECT_EQ(listener_.rollbacks, 1);

  Manager().BeginTransaction();
  Manager().BeginTransaction();  // joins the open transaction
  TStream small = Hold(Manager().AllocStream(1, sfJournaled));
  Write(small.get(), "fits");
  Manager().Commit();
  // The transactions opened before the refused commit and after the rollback make two; the joining
  // call adds none. One Commit also ends the joined pair, without a second call to match.
  EXPECT_EQ(listener_.begun, 2);
  EXPECT_EQ(listener_.commits, 1);
  Manager().Journal().WaitUntilWritten();
  volume_.Unmount();
}

class LongGroupTransactionTest : public TransactionTest {
 protected:
  // Static because it supplies the base class's constructor argument, before this object exists.
  // An hour's interval and a limit of 5000 blocks, far above the 1100 used below, leave the group
  // open until something else forces it out.
  static TBlockManagerSettings LongGroups() {
    TBlockManagerSettings settings = Testing::FastSettings();
    settings.Journal.HandOverInterval = std::chrono::hours(1);
    settings.Journal.GroupBlockLimit = 5000;
    return settings;
  }
  LongGroupTransactionTest() : TransactionTest(LongGroups()) {}
};

TEST_F(LongGroupTransactionTest, TheOpenGroupIsHandedOverFirstWhenThatMakesATransactionFit) {
  Manager().BeginTransaction();
  TStream first = Hold(Manager().AllocStream(600, sfJournaled));
  Write(first.get(), std::string(600 * kBlockSize, 'a'));
  Manager().Commit();
  Manager().BeginTransaction();
  TStream second = Hold(Manager().AllocStream(500, sfJournaled));
  Write(second.get(), std::string(500 * kBlockSize, 'b'));
  // With 600 blocks waiting, 500 more make 1100, beyond the 1021 already refused for one
  // transaction. Each part fits alone, so the commit succeeds only if the first group leaves
  // before the second joins.
  EXPECT_NO_THROW(Manager().Commit());
  volume_.Unmount();

  volume_.Mount();
  TStream a = Hold(Manager().OpenStream(600, sfJournaled, first->FirstBlock));
  TStream b = Hold(Manager().OpenStream(500, sfJournaled, second->FirstBlock));
  EXPECT_EQ(Read(a.get(), 600 * kBlockSize), std::string(600 * kBlockSize, 'a'));
  EXPECT_EQ(Read(b.get(), 500 * kBlockSize), std::string(500 * kBlockSize, 'b'));
}

TEST_F(LongGroupTransactionTest, AFreedBlockIsReusedOnlyAfterTheGroupThatFreesItIsWritten) {
  // The journaled block's image and its free both wait in the open group when the block is
  // taken again for file data: the data must win.
  Manager().BeginTransaction();
  TStream metadata = Hold(Manager().AllocStream(1, sfJournaled));
  Write(metadata.get(), std::string(kBlockSize, 'm'));
  Manager().Commit();
  Manager().BeginTransaction();
  Manager().FreeStream(metadata.get());
  Manager().Commit();

  Manager().BeginTransaction();
  TStream data = Hold(Manager().AllocStream(1, 0));
  // Fatal on purpose: if the allocator chose another block, the rest would pass without testing
  // any reuse.
  ASSERT_EQ(data->FirstBlock, metadata->FirstBlock);
  Write(data.get(), std::string(kBlockSize, 'd'));
  Manager().Commit();
  volume_.Unmount();

  const std::vector<uint8_t> stored = Testing::DecryptedBlock(container_, data->FirstBlock);
  // An 'm' here would mean that the old journaled image was written over the newer file data.
  EXPECT_EQ(std::string(stored.begin(), stored.end()), std::string(kBlockSize, 'd'));
}

}  // namespace
}  // namespace EFS
