// Data streams and the block cache of a mounted block manager over an image in memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/block_manager.h"
#include "engine/journal.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using Testing::TMemoryContainer;
using Testing::TTestVolume;

constexpr uint32_t kBlockSize = 4096;

class BlockManagerStreamsTest : public ::testing::Test {
 protected:
  using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;

  explicit BlockManagerStreamsTest(uint64_t blocks = 2048,
                                   const TBlockManagerSettings& settings = Testing::FastSettings())
      : container_(blocks * kBlockSize), volume_(container_, settings) {}

  void SetUp() override { volume_.Format(); }

  TBlockManager& Manager() { return volume_.Manager(); }

  TStream Hold(TDataStream* stream) {
    return TStream(stream, [this](TDataStream* held) { Manager().CloseStream(held); });
  }

  // A stream of count blocks taken in its own transaction.
  TStream Allocate(uint16_t count, uint8_t flags = 0) {
    Manager().BeginTransaction();
    TStream stream = Hold(Manager().AllocStream(count, flags));
    Manager().Commit();
    return stream;
  }

  void Free(TDataStream* stream) {
    Manager().BeginTransaction();
    Manager().FreeStream(stream);
    Manager().Commit();
  }

  // Takes every free block, leaving the container full.
  std::vector<TStream> AllocateEverything() {
    std::vector<TStream> taken;
    while (Manager().Superblock().FreeBlocks() > 0) taken.push_back(Allocate(kMaxStreamBlocks));
    return taken;
  }

  TMemoryContainer container_;
  TTestVolume volume_;
};

TEST_F(BlockManagerStreamsTest, AllocationTakesTheFreeRunsThereAreAndFailsOnlyWhenNoneIsLeft) {
  TStream a = Allocate(10);
  TStream four = Allocate(4);
  TStream b = Allocate(10);
  TStream five = Allocate(5);
  TStream c = Allocate(10);
  TStream six = Allocate(6);
  std::vector<TStream> rest = AllocateEverything();
  // Free runs of 4, 5 and 6 blocks, each ending at a used block.
  Free(four.get());
  Free(five.get());
  Free(six.get());
  ASSERT_EQ(Manager().Superblock().FreeBlocks(), 15u);

  Manager().BeginTransaction();
  std::vector<uint16_t> taken;
  while (Manager().Superblock().FreeBlocks() > 0) {
    TStream stream = Hold(Manager().AllocStream(15, 0));
    taken.push_back(stream->BlockCount);
  }
  EXPECT_EQ(taken, (std::vector<uint16_t>{6, 5, 4}));
  EXPECT_THROW(Manager().AllocStream(1, 0), TBlockManager::OutOfBlocksErr);
  Manager().Rollback();
}

TEST_F(BlockManagerStreamsTest, ExtendStreamGrowsOnlyIntoFreeBlocksRightBehindTheStream) {
  TStream stream = Allocate(3);
  const uint64_t free = Manager().Superblock().FreeBlocks();
  Manager().BeginTransaction();
  EXPECT_EQ(Manager().ExtendStream(stream.get(), 4), 4);
  EXPECT_EQ(stream->BlockCount, 7);
  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free - 4);
  EXPECT_TRUE(Manager().GetBlockBitmap()->TestBit(stream->FirstBlock + 6));
  Manager().Commit();

  TStream neighbour = Allocate(1);
  ASSERT_EQ(neighbour->FirstBlock, stream->FirstBlock + stream->BlockCount);
  Manager().BeginTransaction();
  EXPECT_EQ(Manager().ExtendStream(stream.get(), 1), 0) << "the next block is in use";
  EXPECT_EQ(Manager().ExtendStream(neighbour.get(), kMaxStreamBlocks), 0) << "past 0xFFFE blocks";
  Manager().Commit();

  // A stream at the container's end grows no further than the last block.
  std::vector<TStream> everything = AllocateEverything();
  TDataStream* last = everything.back().get();
  const uint64_t end = last->FirstBlock + last->BlockCount;
  ASSERT_EQ(end, Manager().Superblock().TotalBlocks());
  Free(last);
  TStream tail = Allocate(2);
  Manager().BeginTransaction();
  EXPECT_EQ(Manager().ExtendStream(tail.get(), 2000), last->BlockCount - 2);
  EXPECT_EQ(tail->FirstBlock + tail->BlockCount, end);
  Manager().Commit();
}

class LargeContainerStreamsTest : public BlockManagerStreamsTest {
 protected:
  LargeContainerStreamsTest() : BlockManagerStreamsTest(70000) {}
};

TEST_F(LargeContainerStreamsTest, AStreamHoldsAtMost0xFFFEBlocks) {
  const uint64_t free = Manager().Superblock().FreeBlocks();
  TStream stream = Allocate(0xFFFF);
  EXPECT_EQ(stream->BlockCount, kMaxStreamBlocks);
  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free - kMaxStreamBlocks);
}

TEST_F(BlockManagerStreamsTest, ReadsStopAtTheStreamsEndAndWritesPastItAreRefused) {
  TStream stream = Allocate(1);
  std::vector<uint8_t> bytes(1000, 0x11);
  Manager().SeekStream(stream.get(), 4000);
  EXPECT_EQ(Manager().ReadStream(stream.get(), bytes.data(), 1000, 1), 96u);
  EXPECT_EQ(stream->Position, 4096u);
  EXPECT_EQ(Manager().ReadStream(stream.get(), bytes.data(), 1000, 1), 0u);

  Manager().SeekStream(stream.get(), 3500);
  EXPECT_THROW(Manager().WriteStream(stream.get(), bytes.data(), 100, 10), TBlockManager::Err);
  EXPECT_EQ(stream->Position, 3500u);
  Manager().SeekStream(stream.get(), 3500);
  std::vector<uint8_t> read(596, 0xEE);
  Manager().ReadStream(stream.get(), read.data(), 596, 1);
  EXPECT_TRUE(std::all_of(read.begin(), read.end(), [](uint8_t byte) { return byte == 0; }))
      << "a refused write leaves the stream as it was";
}

TEST_F(BlockManagerStreamsTest, WriteThroughReachesTheContainerAtOnceOtherWritesWaitForAFlush) {
  TStream lazy = Allocate(2);
  TStream through = Allocate(2);
  through->Flags = sfWriteThrough;
  const std::vector<uint8_t> data(2 * kBlockSize, 0x5C);
  const std::vector<uint8_t> before = container_.RawBlock(lazy->FirstBlock);

  Manager().WriteStream(lazy.get(), data.data(), kBlockSize, 2);
  Manager().WriteStream(through.get(), data.data(), kBlockSize, 2);
  EXPECT_EQ(container_.RawBlock(lazy->FirstBlock), before);
  for (uint64_t block : {through->FirstBlock, through->FirstBlock + 1}) {
    EXPECT_EQ(Testing::DecryptedBlock(container_, block),
              std::vector<uint8_t>(data.begin(), data.begin() + kBlockSize));
  }
  Manager().FlushAll();
  EXPECT_EQ(Testing::DecryptedBlock(container_, lazy->FirstBlock + 1),
            std::vector<uint8_t>(data.begin(), data.begin() + kBlockSize));
}

// A hint to start reading enters the blocks under the bytes asked for in the cache before it
// returns, busy until their reads end, and no others; journaled streams are left to the journal.
TEST_F(BlockManagerStreamsTest, StartReadingEntersJustTheBlocksOfTheBytesAskedFor) {
  Manager().Journal().WaitUntilWritten();
  const uint64_t first = 1100;
  TStream stream = Hold(Manager().OpenStream(16, 0, first));
  stream->Position = 2 * kBlockSize + 100;
  Manager().StartReading(*stream, 3 * kBlockSize);
  for (uint64_t i = 0; i < 16; ++i) EXPECT_EQ(Manager().IsCached(first + i), i >= 2 && i <= 5) << i;

  TStream journaled = Hold(Manager().OpenStream(4, sfJournaled, first + 100));
  Manager().StartReading(*journaled, 4 * kBlockSize);
  stream->Position = 16 * kBlockSize;
  Manager().StartReading(*stream, kBlockSize);
  for (uint64_t i = 0; i < 4; ++i) EXPECT_FALSE(Manager().IsCached(first + 100 + i)) << i;
  EXPECT_FALSE(Manager().IsCached(first + 16));

  // What was read ahead is what a read then gets.
  std::vector<uint8_t> ahead(kBlockSize), again(kBlockSize);
  stream->Position = 3 * kBlockSize;
  Manager().ReadStream(stream.get(), ahead.data(), kBlockSize, 1);
  stream->Position = 3 * kBlockSize;
  Manager().ReadStream(stream.get(), again.data(), kBlockSize, 1);
  EXPECT_EQ(ahead, again);
  EXPECT_EQ(ahead, Testing::DecryptedBlock(container_, first + 3));
}

class CacheBudgetTest : public BlockManagerStreamsTest {
 protected:
  CacheBudgetTest() : BlockManagerStreamsTest(6000) {}
};

TEST_F(CacheBudgetTest, AFullCacheOfCleanBlocksMakesRoomFromItsOldEnd) {
  Manager().Journal().WaitUntilWritten();
  const uint32_t cached = Manager().CachedBlockCount();
  const uint64_t first = 1100;
  const uint64_t count = 4096 - cached;
  constexpr uint64_t kMore = 64;
  TStream stream = Hold(Manager().OpenStream(static_cast<uint16_t>(count + kMore), 0, first));
  std::vector<uint8_t> block(kBlockSize);
  for (uint64_t i = 0; i < count; ++i) Manager().ReadStream(stream.get(), block.data(), kBlockSize, 1);
  ASSERT_EQ(Manager().CachedBlockCount(), 4096u);

  // Stream reads take over the buffers of just as many blocks as they read, the oldest first.
  for (uint64_t i = 0; i < kMore; ++i) Manager().ReadStream(stream.get(), block.data(), kBlockSize, 1);
  EXPECT_EQ(Manager().CachedBlockCount(), 4096u);
  uint64_t oldestKept = first;
  while (oldestKept < first + count && !Manager().IsCached(oldestKept)) ++oldestKept;
  EXPECT_GT(oldestKept, first) << "the least recently used go first";
  for (uint64_t number = oldestKept; number < first + count + kMore; ++number)
    ASSERT_TRUE(Manager().IsCached(number)) << number;

  // A block fetched alone (here to be changed in part) sweeps a quarter of the cache at once,
  // so that the next ones find room without a sweep each.
  TStream other = Hold(Manager().OpenStream(1, 0, first + count + kMore));
  Manager().WriteStream(other.get(), block.data(), 100, 1);
  EXPECT_EQ(Manager().CachedBlockCount(), 4096u - 1024 + 1);
  EXPECT_FALSE(Manager().IsCached(oldestKept + 1000 - kMore));
  EXPECT_TRUE(Manager().IsCached(oldestKept + 1100));
  EXPECT_TRUE(Manager().IsCached(first + count + kMore));
}

class DirtyBudgetTest : public BlockManagerStreamsTest {
 protected:
  static TBlockManagerSettings SmallCache() {
    TBlockManagerSettings settings = Testing::FastSettings();
    settings.CacheBudget = 64 * kBlockSize;
    return settings;
  }
  DirtyBudgetTest() : BlockManagerStreamsTest(4096, SmallCache()) {}
};

TEST_F(DirtyBudgetTest, WritersWaitForTheSchedulerInsteadOfGrowingTheCacheWithDirtyBlocks) {
  container_.FailWrite = [](uint64_t, uint32_t) {
    std::this_thread::sleep_for(std::chrono::microseconds(300));
    return false;
  };
  TStream stream = Allocate(1500);
  const std::vector<uint8_t> block(kBlockSize, 0x42);
  uint32_t largest = 0;
  for (int i = 0; i < 1500; ++i) {
    Manager().WriteStream(stream.get(), block.data(), kBlockSize, 1);
    largest = std::max(largest, Manager().CachedBlockCount());
  }
  EXPECT_LE(largest, 65u);
  Manager().FlushAll();
  EXPECT_EQ(Testing::DecryptedBlock(container_, stream->FirstBlock + 1499), block);
}

// A long write of whole blocks takes the buffers of the blocks it evicts, still holding their clear
// bytes: every block of the write must read back as exactly its own bytes, before and after a
// remount, and the evicted blocks as theirs.
TEST_F(DirtyBudgetTest, ALongWholeBlockWriteOverEvictedBlocksShowsNothingOfThem) {
  constexpr uint16_t kOldBlocks = 200;
  constexpr uint32_t kNewBlocks = 301;
  TStream old = Allocate(kOldBlocks);
  const std::vector<uint8_t> oldBytes(size_t{kOldBlocks} * kBlockSize, 0xA1);
  Manager().WriteStream(old.get(), oldBytes.data(), kBlockSize, kOldBlocks);
  Manager().FlushAll();
  std::vector<uint8_t> read(oldBytes.size());
  Manager().SeekStream(old.get(), 0);
  Manager().ReadStream(old.get(), read.data(), kBlockSize, kOldBlocks);  // the cache is full of clean old blocks

  TStream fresh = Allocate(static_cast<uint16_t>(kNewBlocks + 1));
  std::vector<uint8_t> written(size_t{kNewBlocks} * kBlockSize + 1000);
  for (size_t i = 0; i < written.size(); ++i) written[i] = static_cast<uint8_t>(1 + (i / kBlockSize + i % 3) % 100);
  Manager().WriteStream(fresh.get(), written.data(), static_cast<uint32_t>(written.size()), 1);

  auto expectStreams = [&](const char* when) {
    SCOPED_TRACE(when);
    TStream other = Hold(Manager().OpenStream(fresh->BlockCount, 0, fresh->FirstBlock));
    std::vector<uint8_t> back(written.size());
    Manager().ReadStream(other.get(), back.data(), static_cast<uint32_t>(back.size()), 1);
    EXPECT_TRUE(back == written) << "a block of the write reads back other bytes";
    EXPECT_EQ(std::count(back.begin(), back.end(), 0xA1), 0) << "an evicted block's bytes show through";
    TStream oldAgain = Hold(Manager().OpenStream(old->BlockCount, 0, old->FirstBlock));
    Manager().ReadStream(oldAgain.get(), read.data(), kBlockSize, kOldBlocks);
    EXPECT_TRUE(read == oldBytes) << "an evicted block lost its bytes";
  };
  expectStreams("cached");
  Manager().FlushAll();
  const TDataStream freshPlace = *fresh;
  const TDataStream oldPlace = *old;
  fresh.reset();
  old.reset();
  volume_.Unmount();
  volume_.Mount();
  fresh = Hold(Manager().OpenStream(freshPlace.BlockCount, 0, freshPlace.FirstBlock));
  old = Hold(Manager().OpenStream(oldPlace.BlockCount, 0, oldPlace.FirstBlock));
  expectStreams("after a remount");
}

// A stream of 700 blocks on the container, none of them cached: written, then the volume is
// remounted. The cache holds 256 blocks, so a read of the whole stream evicts while it reads.
// Every read of the container is recorded.
class UncachedReadTest : public BlockManagerStreamsTest {
 protected:
  static constexpr uint16_t kBlocks = 700;

  static TBlockManagerSettings SmallCache() {
    TBlockManagerSettings settings = Testing::FastSettings();
    settings.CacheBudget = 256 * kBlockSize;
    return settings;
  }
  UncachedReadTest() : BlockManagerStreamsTest(2048, SmallCache()) {}

  void SetUp() override {
    BlockManagerStreamsTest::SetUp();
    stream_ = Allocate(kBlocks);
    expected_.resize(size_t{kBlocks} * kBlockSize);
    for (size_t i = 0; i < expected_.size(); ++i) expected_[i] = static_cast<uint8_t>(i / kBlockSize * 13 + i % 251);
    Manager().WriteStream(stream_.get(), expected_.data(), kBlockSize, kBlocks);
    const TDataStream written = *stream_;
    stream_.reset();
    volume_.Unmount();
    volume_.Mount();
    stream_ = Hold(Manager().OpenStream(written.BlockCount, 0, written.FirstBlock));
    RecordReads();
  }

  void TearDown() override { container_.FailRead = nullptr; }

  uint64_t Block(uint64_t index) const { return stream_->FirstBlock + index; }

  // The container reads that touched the stream's blocks from index from to index to: their
  // count and how many of those blocks they moved.
  std::pair<size_t, uint64_t> StreamReads(uint64_t from = 0, uint64_t to = kBlocks) {
    std::lock_guard<std::mutex> guard(readsLock_);
    size_t transfers = 0;
    uint64_t blocks = 0;
    for (const auto& [first, count] : reads_) {
      if (first + count <= Block(from) || first >= Block(to)) continue;
      ++transfers;
      blocks += std::min(first + count, Block(to)) - std::max(first, Block(from));
    }
    return {transfers, blocks};
  }

  void RecordReads() {
    container_.FailRead = [this](uint64_t offset, uint32_t bytes) {
      std::lock_guard<std::mutex> guard(readsLock_);
      reads_.push_back({offset / kBlockSize, bytes / kBlockSize});
      return false;
    };
  }

  // Reads count blocks from index first on and compares them with what was written.
  void ExpectBlocksRead(uint64_t first, uint64_t count) {
    std::vector<uint8_t> read(count * kBlockSize);
    Manager().SeekStream(stream_.get(), first * kBlockSize);
    ASSERT_EQ(Manager().ReadStream(stream_.get(), read.data(), kBlockSize, static_cast<uint32_t>(count)), read.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), expected_.begin() + static_cast<ptrdiff_t>(first * kBlockSize)))
        << "blocks " << first << " to " << first + count - 1 << " read wrong";
    // The reads it started ahead are over when this returns.
    Manager().FlushAll();
  }

  TStream stream_;
  std::vector<uint8_t> expected_;
  std::mutex readsLock_;
  std::vector<std::pair<uint64_t, uint64_t>> reads_;  // first block, block count
};

TEST_F(UncachedReadTest, AMultiBlockReadGetsItsBlocksInRunsAndSeesCachedAndFreshBlocksAsTheCacheHasThem) {
  // A change in the cache that the container does not have yet...
  const std::vector<uint8_t> change(50, 0xEE);
  Manager().SeekStream(stream_.get(), 300 * kBlockSize + 100);
  Manager().WriteStream(stream_.get(), change.data(), 50, 1);
  std::copy(change.begin(), change.end(), expected_.begin() + 300 * kBlockSize + 100);
  // ...and three blocks taken into use behind the stream, over bytes a former owner left.
  for (uint64_t block = Block(kBlocks); block < Block(kBlocks + 3); ++block) {
    Testing::StoreEncrypted(container_, block, std::vector<uint8_t>(kBlockSize, 0xAB));
  }
  Manager().BeginTransaction();
  ASSERT_EQ(Manager().ExtendStream(stream_.get(), 3), 3);
  Manager().Commit();
  expected_.resize(expected_.size() + 3 * kBlockSize, 0);

  const uint64_t from = 1000;
  const uint64_t bytes = expected_.size() - from - 500;
  std::vector<uint8_t> read(bytes);
  Manager().SeekStream(stream_.get(), from);
  ASSERT_EQ(Manager().ReadStream(stream_.get(), read.data(), static_cast<uint32_t>(bytes), 1), bytes);
  EXPECT_EQ(stream_->Position, from + bytes);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), expected_.begin() + from)) << "the bytes read differ";

  const auto [transfers, blocks] = StreamReads();
  EXPECT_GE(blocks, kBlocks - 1u);
  EXPECT_LE(transfers, blocks / 8) << "the scheduler was given too few blocks at a time to join them";
  EXPECT_TRUE(Manager().IsCached(Block(kBlocks + 2)));
  EXPECT_LE(Manager().CachedBlockCount(), 256u + 1);
}

TEST_F(UncachedReadTest, AFailedReadInTheMiddleOfTheBlocksReadAheadRaisesItsErrorAndStaysOutOfTheCache) {
  const uint64_t failing = Block(333);
  container_.FailRead = [failing](uint64_t offset, uint32_t bytes) {
    return offset <= failing * kBlockSize && failing * kBlockSize < offset + bytes;
  };
  std::vector<uint8_t> read(expected_.size());
  EXPECT_THROW(Manager().ReadStream(stream_.get(), read.data(), kBlockSize, kBlocks), TBlock::ReadErr);
  // The read stops at the first block of the failed transfer; what lies before it is read.
  const uint64_t stopped = stream_->Position;
  ASSERT_EQ(stopped % kBlockSize, 0u);
  EXPECT_LE(stopped / kBlockSize, 333u);
  EXPECT_GT(stopped / kBlockSize + 32, 333u);
  EXPECT_TRUE(std::equal(read.begin(), read.begin() + static_cast<ptrdiff_t>(stopped), expected_.begin()));
  EXPECT_FALSE(Manager().IsCached(failing));
  EXPECT_FALSE(Manager().IsCached(Block(stopped / kBlockSize)));

  // Once the device reads again, so do the blocks that failed.
  container_.FailRead = nullptr;
  EXPECT_EQ(Manager().ReadStream(stream_.get(), read.data() + stopped, kBlockSize, kBlocks),
            expected_.size() - stopped);
  EXPECT_TRUE(std::equal(read.begin(), read.end(), expected_.begin()));
}

// The cache holds 256 blocks here, so a read has at most 64 under way ahead of it.
TEST_F(UncachedReadTest, AReadOfManyBlocksReadsAsManyAgainBehindItForTheNextReadToFind) {
  ExpectBlocksRead(0, 60);
  EXPECT_EQ(StreamReads(60, 120).second, 60u);
  EXPECT_EQ(StreamReads(120, kBlocks).second, 0u) << "read further ahead than the read itself";

  reads_.clear();
  ExpectBlocksRead(60, 60);
  EXPECT_EQ(StreamReads(60, 120).second, 0u) << "the blocks read ahead were read again";

  // A read of one block reads nothing ahead of it.
  reads_.clear();
  ExpectBlocksRead(600, 1);
  EXPECT_EQ(StreamReads(601, kBlocks).second, 0u);
}

TEST_F(UncachedReadTest, ABlockWhoseReadAheadFailedIsReadAgainWhenItsTurnComes) {
  const uint64_t failing = Block(150);
  container_.FailRead = [failing](uint64_t offset, uint32_t bytes) {
    return offset <= failing * kBlockSize && failing * kBlockSize < offset + bytes;
  };
  ExpectBlocksRead(90, 60);
  std::vector<uint8_t> read(kBlockSize);
  Manager().SeekStream(stream_.get(), 150 * kBlockSize);
  EXPECT_THROW(Manager().ReadStream(stream_.get(), read.data(), kBlockSize, 1), TBlock::ReadErr);
  EXPECT_FALSE(Manager().IsCached(failing));

  RecordReads();
  ExpectBlocksRead(150, 60);
  EXPECT_EQ(StreamReads(150, 151).second, 1u);
}

TEST_F(BlockManagerStreamsTest, AJournaledWriteOfABlockTheCacheHoldsIsABlockCollision) {
  TStream data = Allocate(1);
  std::vector<uint8_t> block(kBlockSize);
  Manager().ReadStream(data.get(), block.data(), kBlockSize, 1);
  TStream metadata = Hold(Manager().OpenStream(1, sfJournaled, data->FirstBlock));
  Manager().BeginTransaction();
  try {
    Manager().WriteStream(metadata.get(), block.data(), kBlockSize, 1);
    ADD_FAILURE() << "the block is in the block cache";
  } catch (const TBlockManager::Err& error) {
    EXPECT_EQ(error.Message, u"Block collision!");
  }
  Manager().Rollback();
}

TEST_F(BlockManagerStreamsTest, FreeingIsRefusedOutsideATransactionOrPastTheBitmap) {
  TStream stream = Allocate(2);
  EXPECT_THROW(Manager().FreeStream(stream.get()), TJournal::Err);
  const uint64_t free = Manager().Superblock().FreeBlocks();
  // Past the bitmap, and so far past it that its end wraps round to block 0.
  TStream beyond = Hold(Manager().OpenStream(10, 0, Manager().Superblock().TotalBlocks() - 5));
  TStream wrapping = Hold(Manager().OpenStream(10, 0, UINT64_MAX - 5));
  Manager().BeginTransaction();
  EXPECT_THROW(Manager().FreeStream(beyond.get()), TBlockManager::OutOfDataStreamErr);
  EXPECT_THROW(Manager().FreeStream(wrapping.get()), TBlockManager::OutOfDataStreamErr);
  EXPECT_EQ(Manager().Superblock().FreeBlocks(), free);
  Manager().Rollback();
}

TEST_F(BlockManagerStreamsTest, AFreedStreamsUnwrittenDataLeavesTheCacheWithoutReachingTheContainer) {
  TStream stream = Allocate(3);
  const std::vector<uint8_t> data(3 * kBlockSize, 0x77);
  Manager().WriteStream(stream.get(), data.data(), kBlockSize, 3);
  const std::vector<uint8_t> before = container_.RawBlock(stream->FirstBlock);

  Manager().BeginTransaction();
  Manager().FreeStream(stream.get());
  EXPECT_TRUE(Manager().IsCached(stream->FirstBlock)) << "the free is final only at commit";
  Manager().Commit();
  for (uint64_t block = stream->FirstBlock; block < stream->FirstBlock + 3; ++block) {
    EXPECT_FALSE(Manager().IsCached(block));
  }
  Manager().FlushAll();
  EXPECT_EQ(container_.RawBlock(stream->FirstBlock), before);
}

}  // namespace
}  // namespace EFS
