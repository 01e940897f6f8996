/*
 * Drives the scheduler with blocks queued for reading or writing and checks the transfers that
 * reach the container, the bytes stored on disk, and the flags, error and pins left on each block.
 * Tests that care about grouping submit everything while the thread is still suspended, then
 * resume and stop it, so the result does not depend on timing. Expected data is recomputed from
 * block number and seed, and encrypted blocks are compared by decrypting the raw bytes outside the
 * scheduler. Failures come from the wrapping container or from a crypto module without a key: the
 * former may stay with single blocks, while an error that ends the thread must fail everything
 * queued.
 */
#include "engine/io_scheduler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "block_crypto_reference.h"
#include "container_tools.h"
#include "engine/bcrypto_module.h"
#include "engine/winfile_container.h"

using namespace EFS;
using namespace EFS::Testing;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kBlockSize = 4096;

// Block 2 with seed 5 starts 67, 74, 81. Because 31 is odd, 256 consecutive numbers under one seed
// all give different bytes, so data delivered to the wrong block is noticed; numbers 256 apart
// repeat.
std::vector<uint8_t> Pattern(uint64_t number, uint8_t seed) {
  std::vector<uint8_t> bytes(kBlockSize);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(number * 31 + seed + i * 7);
  return bytes;
}

std::vector<uint8_t> Contents(const TBlock& block) { return {block.Buffer(), block.Buffer() + block.Size()}; }

// A real container file under a scheduler with a real crypto module; the scheduler is made
// suspended and goes first, before the blocks it may still hold.
class SchedulerTest : public ::testing::Test {
 protected:
  // The scheduler is given the wrapper, not the disk itself, so that transfers can be recorded and
  // made to fail. The known master key lets a test decrypt raw blocks on its own.
  void SetUp() override {
    disk.Mount(IContainer::kModeReadWrite, file.WidePath());
    UseMasterKey(crypto, KnownMasterKey());
    scheduler->SetContainer(&container);
    scheduler->SetCryptoModule(&crypto);
  }

  // The fixture owns the block until the test ends, and the reference stays good while the vector
  // grows because the vector holds pointers. The buffer is filled even for blocks about to be
  // read, so a read test must pick a seed other than the expected one or clear the buffer.
  TBlock& NewBlock(uint64_t number, uint32_t flags = 0, uint8_t seed = 0) {
    blocks.push_back(std::make_unique<TBlock>(kBlockSize, number));
    TBlock& block = *blocks.back();
    const auto bytes = Pattern(number, seed);
    std::memcpy(block.Buffer(), bytes.data(), bytes.size());
    block.SetFlags(flags);
    return block;
  }

  TTempContainerFile file{256};
  TWinfileContainer disk;
  // Built from disk, so it has to be declared after it.
  TFaultyContainer container{disk};
  TBCryptoModule crypto;
  std::vector<std::unique_ptr<TBlock>> blocks;
  std::unique_ptr<TFastScheduler> scheduler = std::make_unique<TFastScheduler>();
};

// Every case is queued on a suspended scheduler, so the runs depend only on the order of
// submission and not on how fast the thread picks blocks up.
TEST_F(SchedulerTest, JoinsQueuedBlocksIntoSortedRunsOfAtMost32) {
  struct TSubmission {
    uint8_t operation;
    uint64_t number;
  };
  auto range = [](uint8_t operation, uint64_t first, uint64_t last) {
    std::vector<TSubmission> submissions;
    for (uint64_t number = first; number <= last; ++number) submissions.push_back({operation, number});
    return submissions;
  };
  // A transfer is listed as kind, first block and block count: writes 100 to 139 are 40 blocks,
  // hence 32 from 100 and 8 from 132. In the gap case 10 and 12 start separate runs; 11 extends
  // the first to 10 and 11, and the two runs stay apart although they now touch.
  const struct {
    const char* name;
    std::vector<TSubmission> submitted;
    std::vector<TTransfer> transfers;
  } cases[] = {
      {"writes 100 to 139", range(ioWrite, 100, 139), {{'W', 100, 32}, {'W', 132, 8}}},
      {"writes 105, 104, 103", {{ioWrite, 105}, {ioWrite, 104}, {ioWrite, 103}}, {{'W', 103, 3}}},
      {"read 7, write 8", {{ioRead, 7}, {ioWrite, 8}}, {{'R', 7, 1}, {'W', 8, 1}}},
      {"write 8, read 7: reads go first", {{ioWrite, 8}, {ioRead, 7}}, {{'R', 7, 1}, {'W', 8, 1}}},
      {"writes 50, 10, 30", {{ioWrite, 50}, {ioWrite, 10}, {ioWrite, 30}}, {{'W', 10, 1}, {'W', 30, 1}, {'W', 50, 1}}},
      {"writes 10, 12, 11: the gap closes onto the first run only",
       {{ioWrite, 10}, {ioWrite, 12}, {ioWrite, 11}},
       {{'W', 10, 2}, {'W', 12, 1}}},
      {"reads 64 down to 0",
       [] {
         std::vector<TSubmission> down;
         // The counter is signed because an unsigned one would wrap at 0 and the loop would not
         // end. Going down, 64 to 33 fill one run and 32 to 1 the next, which leaves 0 alone;
         // sorted, that is 0, 1 and 33.
         for (int number = 64; number >= 0; --number) down.push_back({ioRead, static_cast<uint64_t>(number)});
         return down;
       }(),
       {{'R', 0, 1}, {'R', 1, 32}, {'R', 33, 32}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TFaultyContainer recorder(disk);
    // Declared outside the inner scope so the blocks outlive the scheduler and can be inspected
    // after it is gone.
    std::vector<std::unique_ptr<TBlock>> queued;
    {
      TFastScheduler fresh;
      fresh.SetContainer(&recorder);
      fresh.SetCryptoModule(&crypto);
      for (const TSubmission& submission : c.submitted) {
        queued.push_back(std::make_unique<TBlock>(kBlockSize, submission.number));
        // Writes start dirty and reads start without bfValid, so the checks below see a real
        // change of flag.
        if (submission.operation == ioWrite) queued.back()->SetFlags(bfDirty);
        fresh.Submit(*queued.back(), submission.operation, false);
      }
      // Resumed and stopped at once: the thread still performs everything queued before.
      fresh.Resume();
      fresh.Stop();
    }
    // Neighbouring runs may reach the container as one larger transfer, as the next test expects
    // of reads, so the recording is split along the expected runs before it is compared.
    EXPECT_EQ(SplitIntoRuns(recorder.Transfers(), c.transfers), c.transfers)
        << ::testing::PrintToString(recorder.Transfers());
    for (size_t i = 0; i < queued.size(); ++i) {
      const TBlock& block = *queued[i];
      EXPECT_TRUE(block.IsIdle());
      EXPECT_EQ(block.Error(), beNone);
      EXPECT_EQ(block.Pins(), 0);
      if (c.submitted[i].operation == ioWrite) {
        EXPECT_FALSE(block.HasFlag(bfDirty)) << block.Number();
      } else {
        EXPECT_TRUE(block.HasFlag(bfValid)) << block.Number();
      }
    }
  }
}

TEST_F(SchedulerTest, ReadsQueuedTogetherReachTheContainerAsOneTransferAndEachBlockGetsItsOwnData) {
  const uint64_t count = 8 * kMaxRunBlocks;
  scheduler->Resume();
  for (uint64_t number = 0; number < count; ++number)
    scheduler->Submit(NewBlock(number, bfDirty | bfValid, 9), ioWrite, false);
  // Stop lets the queued writes finish, so the second scheduler reads a file that no longer
  // changes.
  scheduler->Stop();

  // A separate recorder keeps the writes above out of the transfers compared below.
  TFaultyContainer recorder(disk);
  TFastScheduler reader;
  reader.SetContainer(&recorder);
  reader.SetCryptoModule(&crypto);
  std::vector<std::unique_ptr<TBlock>> read;
  for (uint64_t number = 0; number < count; ++number) {
    read.push_back(std::make_unique<TBlock>(kBlockSize, number));
    reader.Submit(*read.back(), ioRead, false);
  }
  // Resumed only after the last block is queued; a running thread could take the first blocks
  // early and split the transfer.
  reader.Resume();
  // The blocks are declared after the reader and are destroyed before it, so its thread has to end
  // here.
  reader.Stop();
  EXPECT_EQ(recorder.Transfers(), (std::vector<TTransfer>{{'R', 0, static_cast<uint32_t>(count)}}));
  for (const auto& block : read) {
    ASSERT_TRUE(block->HasFlag(bfValid));
    EXPECT_EQ(Contents(*block), Pattern(block->Number(), 9)) << block->Number();
  }
}

TEST_F(SchedulerTest, StoresEveryBlockEncryptedButThePlainOnesAndKeepsTheCachedDataPlain) {
  scheduler->Resume();
  const std::vector<uint8_t> masterKey = KnownMasterKey();
  const struct {
    uint64_t number;
    uint32_t flags;
  } written[] = {{0, bfPlain}, {1, bfPlain}, {2, 0}, {3, 0}, {255, 0}};
  for (const auto& w : written) {
    TBlock& block = NewBlock(w.number, w.flags | bfDirty | bfValid, 5);
    // A waiting submission, so the block and the file can be checked as soon as it returns.
    scheduler->Submit(block, ioWrite, true);
    EXPECT_EQ(Contents(block), Pattern(w.number, 5)) << "the cached block stays plain";
    EXPECT_FALSE(block.HasFlag(bfDirty));
    EXPECT_FALSE(block.HasFlag(bfEncrypted));
  }
  for (const auto& w : written) {
    const std::vector<uint8_t> raw = file.RawBlock(w.number);
    if (w.flags & bfPlain) {
      EXPECT_EQ(raw, Pattern(w.number, 5)) << "block " << w.number << " is stored plain";
    } else {
      EXPECT_NE(raw, Pattern(w.number, 5)) << "block " << w.number << " is stored encrypted";
      // The block number takes part in the decryption, so this also proves the block was encrypted
      // under its own number.
      EXPECT_EQ(DecryptRawBlock(masterKey, w.number, raw), Pattern(w.number, 5)) << "block " << w.number;
    }
    // The block to read gets the same bfPlain choice as the written one, so it is read in the form
    // it was stored in.
    TBlock& read = NewBlock(w.number, w.flags);
    // Cleared so that the expected bytes can only come from the container.
    std::memset(read.Buffer(), 0, kBlockSize);
    scheduler->Submit(read, ioRead, true);
    EXPECT_EQ(Contents(read), Pattern(w.number, 5)) << "block " << w.number;
    EXPECT_TRUE(read.HasFlag(bfValid));
    EXPECT_FALSE(read.HasFlag(bfEncrypted));
    EXPECT_EQ(read.Pins(), 0);
  }

  // The same data under two numbers gives two ciphertexts.
  TBlock& four = NewBlock(4, bfDirty, 0);
  TBlock& five = NewBlock(5, bfDirty, 0);
  // NewBlock fills the two differently, starting with 124 and 155, so the data has to be made
  // equal before the ciphertexts can be compared.
  std::memcpy(five.Buffer(), four.Buffer(), kBlockSize);
  scheduler->Submit(four, ioWrite, true);
  scheduler->Submit(five, ioWrite, true);
  EXPECT_NE(file.RawBlock(4), file.RawBlock(5));
}

// Large runs are ciphered on the workers: written in list order, under the master key the
// module holds when they are submitted, and read back plain.
TEST_F(SchedulerTest, LargeRunsAreCipheredUnderTheCurrentKeyAndWrittenInOrder) {
  ASSERT_GE(TCipherWorkers::DefaultCount(), 1u) << "a single core has no workers";
  scheduler->Resume();
  constexpr uint64_t kFirst = 32, kEnd = kFirst + 6 * kMaxRunBlocks;
  std::vector<uint8_t> otherKey = KnownMasterKey();
  otherKey[0] ^= 0xFF;
  std::vector<TTransfer> runs;
  // The two rounds use the same blocks with different seeds, so data left by the first cannot pass
  // for the second. The key changes only after every block of the previous round has been waited
  // for.
  for (const auto& [key, seed] : {std::pair{KnownMasterKey(), uint8_t{1}}, std::pair{otherKey, uint8_t{2}}}) {
    UseMasterKey(crypto, key);
    std::vector<TBlock*> written;
    for (uint64_t number = kFirst; number < kEnd; ++number)
      written.push_back(&NewBlock(number, bfDirty | bfValid, seed));
    scheduler->Submit(written, ioWrite);
    for (TBlock* block : written) {
      block->WaitIO();
      EXPECT_EQ(block->Error(), beNone);
      EXPECT_EQ(Contents(*block), Pattern(block->Number(), seed)) << "the cached block stays plain";
    }
    for (uint64_t number = kFirst; number < kEnd; ++number)
      ASSERT_EQ(DecryptRawBlock(key, number, file.RawBlock(number)), Pattern(number, seed)) << number;

    std::vector<TBlock*> read;
    // Seed 0xEE differs from both written seeds, so a buffer that was not filled by the read fails
    // the comparison.
    for (uint64_t number = kFirst; number < kEnd; ++number) read.push_back(&NewBlock(number, 0, 0xEE));
    scheduler->Submit(read, ioRead);
    for (TBlock* block : read) {
      block->WaitIO();
      EXPECT_EQ(block->Error(), beNone);
      EXPECT_TRUE(block->HasFlag(bfValid));
      EXPECT_EQ(Contents(*block), Pattern(block->Number(), seed)) << block->Number();
      EXPECT_EQ(block->Pins(), 0);
    }
    // Each round adds six write runs and then six read runs, 24 in all over the two keys.
    for (char kind : {'W', 'R'}) {
      for (uint64_t first = kFirst; first < kEnd; first += kMaxRunBlocks) runs.push_back({kind, first, kMaxRunBlocks});
    }
  }
  scheduler->Stop();
  EXPECT_EQ(SplitIntoRuns(container.Transfers(), runs), runs) << ::testing::PrintToString(container.Transfers());

  // A run that cannot be ciphered ends the thread; its blocks and those behind it fail, none hangs.
  TBCryptoModule keyless;
  scheduler = std::make_unique<TFastScheduler>();
  scheduler->SetContainer(&container);
  scheduler->SetCryptoModule(&keyless);
  std::vector<TBlock*> queued;
  for (uint64_t number = kFirst; number < kEnd; ++number) queued.push_back(&NewBlock(number, bfDirty | bfValid));
  scheduler->Submit(queued, ioWrite);
  scheduler->Resume();
  // The bounded wait makes a thread that fails to end a test failure instead of a hang, and the
  // exception is looked at only after the thread is over.
  ASSERT_TRUE(scheduler->WaitFor(10s));
  ASSERT_NE(scheduler->FatalException(), nullptr);
  EXPECT_EQ(scheduler->FatalException()->Message, u"No master key!");
  for (TBlock* block : queued) {
    EXPECT_TRUE(block->IsIdle()) << block->Number();
    EXPECT_EQ(block->Error(), beWrite) << block->Number();
  }
}

TEST_F(SchedulerTest, ContainerFailuresBecomeTheBlocksErrors) {
  scheduler->Resume();
  const struct {
    const char* name;
    uint8_t operation;
    std::atomic<int> TFaultyContainer::*failure;
    uint32_t code;
  } cases[] = {
      {"failed read", ioRead, &TFaultyContainer::failReads, beRead},
      {"failed seek before a read", ioRead, &TFaultyContainer::failSeeks, beSeek},
      {"failed write", ioWrite, &TFaultyContainer::failWrites, beWrite},
      {"failed seek before a write", ioWrite, &TFaultyContainer::failSeeks, beSeek},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBlock& block = NewBlock(9, c.operation == ioWrite ? bfDirty | bfValid : 0);
    // One failure is armed, and it has to be used up by the first submission because the repeated
    // one below must succeed.
    container.*c.failure = 1;
    try {
      scheduler->Submit(block, c.operation, true);
      // Reached only if Submit returns normally; the waiting caller is expected to get the error
      // as an exception.
      ADD_FAILURE() << "no error reached the waiting submitter";
    } catch (const TBlock::Err&) {
      EXPECT_EQ(block.Error(), c.code);
    }
    EXPECT_EQ(block.Pins(), 0);
    if (c.operation == ioRead) {
      EXPECT_FALSE(block.HasFlag(bfValid));
    } else {
      EXPECT_TRUE(block.HasFlag(bfDirty)) << "a failed write leaves the block to be written again";
    }
    EXPECT_NO_THROW(scheduler->Submit(block, c.operation, true)) << "the next transfer starts without the old error";
    EXPECT_EQ(block.Error(), beNone);
  }

  // A write nobody waits for leaves its failure on the block.
  TBlock& lazy = NewBlock(10, bfDirty | bfValid);
  container.failWrites = 1;
  EXPECT_NO_THROW(scheduler->Submit(lazy, ioWrite, false));
  // Waiting is not expected to throw here; the failure shows in Error and is raised by CheckError.
  lazy.WaitIO();
  EXPECT_EQ(lazy.Error(), beWrite);
  EXPECT_TRUE(lazy.HasFlag(bfDirty));
  EXPECT_THROW(lazy.CheckError(), TBlock::WriteErr);
}

TEST_F(SchedulerTest, AFailedRunLeavesTheRunsAroundItWhole) {
  // More runs than the pipeline holds, queued at once; every write over block 0 fails.
  const uint64_t runs = TFastScheduler::kPipelineDepth + 3;
  std::vector<TBlock*> queued;
  for (uint64_t number = 0; number < runs * kMaxRunBlocks; ++number) {
    queued.push_back(&NewBlock(number, bfDirty | bfValid));
    scheduler->Submit(*queued.back(), ioWrite, false);
  }
  // This is a block number, not a count of failures as in failWrites.
  container.failWritesOver = 0;
  scheduler->Resume();
  scheduler->Stop();
  std::vector<TTransfer> unfailed;
  // Starts at run 1, since run 0 holds block 0 and is the one that must fail.
  for (uint64_t run = 1; run < runs; ++run) unfailed.push_back({'W', run * kMaxRunBlocks, kMaxRunBlocks});
  EXPECT_EQ(SplitIntoRuns(container.Transfers(), unfailed), unfailed)
      << ::testing::PrintToString(container.Transfers());
  for (TBlock* block : queued) {
    const bool inFailedRun = block->Number() < kMaxRunBlocks;
    EXPECT_TRUE(block->IsIdle());
    EXPECT_EQ(block->Error(), inFailedRun ? uint32_t{beWrite} : uint32_t{beNone}) << block->Number();
    EXPECT_EQ(block->HasFlag(bfDirty), inFailedRun) << block->Number();
    EXPECT_EQ(block->Pins(), 0);
  }
  // A failed write is charged to its blocks and does not end the thread, unlike the errors in the
  // next test.
  EXPECT_EQ(scheduler->FatalException(), nullptr);
}

TEST_F(SchedulerTest, ADeadThreadFailsItsWorkInsteadOfLeavingCallersWaiting) {
  TBCryptoModule keyless;
  const struct {
    const char* name;
    std::function<void()> breakIt;
    const char16_t* message;
  } cases[] = {
      {"encryption fails", [this, &keyless] { scheduler->SetCryptoModule(&keyless); }, u"No master key!"},
      {"the container raises another error", [this] { container.breakTransfers = 1; }, u"Container broken!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    scheduler = std::make_unique<TFastScheduler>();
    scheduler->SetContainer(&container);
    scheduler->SetCryptoModule(&crypto);
    // Called after the setup above because the first case replaces the crypto module just set; the
    // lambda looks up the fixture's scheduler when it runs and so reaches the new one.
    c.breakIt();
    std::vector<TBlock*> queued;
    // Steps of half a run give 20, 36, 52, 68, 84 and 100, none adjacent, so the blocks form six
    // runs and those behind the broken one have to fail too.
    for (uint64_t number = 20; number < 20 + 3 * kMaxRunBlocks; number += kMaxRunBlocks / 2) {
      queued.push_back(&NewBlock(number, bfDirty | bfValid));
      scheduler->Submit(*queued.back(), ioWrite, false);
    }
    scheduler->Resume();
    // The error leaves the thread body and ends the thread.
    ASSERT_TRUE(scheduler->WaitFor(10s));
    ASSERT_NE(scheduler->FatalException(), nullptr);
    EXPECT_EQ(scheduler->FatalException()->Message, c.message);
    for (TBlock* block : queued) {
      EXPECT_TRUE(block->IsIdle()) << block->Number();
      EXPECT_EQ(block->Error(), beWrite) << block->Number();
      EXPECT_TRUE(block->HasFlag(bfDirty));
      EXPECT_EQ(block->Pins(), 0);
    }
    TBlock& late = NewBlock(3);
    EXPECT_THROW(scheduler->Submit(late, ioRead, true), TBlock::ReadErr) << "a submission after the end fails at once";
    EXPECT_TRUE(late.IsIdle());
  }
}

// Without a Resume nothing queued is performed: each block gets the error of its own operation,
// and no transfer or fatal exception results. After a Resume, Stop would have let the work finish.
TEST_F(SchedulerTest, AStopBeforeAnyResumeFailsWhatWasQueued) {
  TBlock& read = NewBlock(30);
  TBlock& write = NewBlock(31, bfDirty);
  scheduler->Submit(read, ioRead, false);
  scheduler->Submit(write, ioWrite, false);
  scheduler->Stop();
  EXPECT_TRUE(read.IsIdle());
  EXPECT_EQ(read.Error(), beRead);
  EXPECT_FALSE(read.HasFlag(bfValid));
  EXPECT_TRUE(write.IsIdle());
  EXPECT_EQ(write.Error(), beWrite);
  EXPECT_TRUE(container.Transfers().empty());
  EXPECT_EQ(scheduler->FatalException(), nullptr);
}

}  // namespace
