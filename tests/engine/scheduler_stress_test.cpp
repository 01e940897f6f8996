/*
 * Lets six threads read and write the same 64 blocks through one scheduler and a real file, and
 * checks that each read returns the last version written. A ledger holds a lock and a version
 * number for every block, and expected contents are computed again from those two numbers instead
 * of being stored. After the threads have joined and the scheduler has stopped, the file itself is
 * read to see that every block but block 0 is encrypted and holds its last version.
 */
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "block_crypto_reference.h"
#include "container_tools.h"
#include "engine/bcrypto_module.h"
#include "engine/io_scheduler.h"
#include "engine/winfile_container.h"

using namespace EFS;
using namespace EFS::Testing;
using namespace std::chrono_literals;

namespace {

constexpr uint16_t kBlockSize = 4096;
constexpr uint64_t kBlocks = 64;
constexpr int kThreads = 6;
constexpr auto kRunTime = 2s;
// The workers go on past the run time until this much work is done, so a loaded machine
// stretches the run instead of failing it.
constexpr int kMinimumEach = 101;

// The data of one version of one block: every byte depends on both, so a block read from the
// wrong place or an old version never passes for the right one.
std::vector<uint8_t> VersionData(uint64_t number, uint32_t version) {
  // The same number and version always give the same bytes, since the generator is seeded from
  // both. The seed is cut to 32 bits; writing the number and version in front keeps two blocks
  // apart even if their seeds should meet.
  std::vector<uint8_t> bytes(kBlockSize);
  std::mt19937 random(static_cast<uint32_t>(number * 1000003 + version));
  for (auto& byte : bytes) byte = static_cast<uint8_t>(random());
  std::memcpy(bytes.data(), &number, sizeof number);
  std::memcpy(bytes.data() + sizeof number, &version, sizeof version);
  return bytes;
}

// Block 0 is the one block written in clear, so both paths through the scheduler are exercised.
uint32_t FlagsOf(uint64_t number) { return number == 0 ? uint32_t{bfPlain} : 0u; }

// The last written version of each block; a block's lock is held from the start of a transfer
// of it to its end, so "last written" is well defined while threads race over the others.
struct TLedger {
  std::array<std::mutex, kBlocks> locks;
  std::array<uint32_t, kBlocks> versions{};
};

// Shared by all workers without a lock, hence the atomics.
struct TCounts {
  std::atomic<int> reads{0};
  std::atomic<int> writes{0};
  std::atomic<int> mismatches{0};
  std::atomic<int64_t> longestWaitMs{0};
};

class TWorker {
 public:
  TWorker(TScheduler& scheduler, TLedger& ledger, TCounts& counts, unsigned seed)
      : scheduler_(scheduler), ledger_(ledger), counts_(counts), random_(seed) {}

  // Out of 100 choices, 35 read, 40 write a single block and 25 write a run. The counts are those
  // of all workers together, so every thread goes on until the shared minimum is reached.
  void Run(std::chrono::steady_clock::time_point end) {
    while (std::chrono::steady_clock::now() < end || counts_.reads < kMinimumEach || counts_.writes < kMinimumEach) {
      const unsigned choice = random_() % 100;
      if (choice < 35) {
        Read(random_() % kBlocks);
      } else if (choice < 75) {
        WriteWaiting(random_() % kBlocks);
      } else {
        // The first block is at most 59 and a run has at most 4 blocks, so it ends at block 62 at
        // the latest and stays inside the ledger.
        WriteRun(random_() % (kBlocks - 4), 1 + random_() % 4);
      }
    }
  }

 private:
  void Read(uint64_t number) {
    // Held until the comparison is done; otherwise another worker could write a newer version
    // between the transfer and the look into the ledger.
    std::lock_guard lock(ledger_.locks[number]);
    TBlock block(kBlockSize, number);
    block.SetFlags(FlagsOf(number));
    Timed([&] { scheduler_.Submit(block, ioRead, true); });
    const std::vector<uint8_t> expected = VersionData(number, ledger_.versions[number]);
    if (std::memcmp(block.Buffer(), expected.data(), kBlockSize) != 0) ++counts_.mismatches;
    ++counts_.reads;
  }

  void WriteWaiting(uint64_t number) {
    std::lock_guard lock(ledger_.locks[number]);
    TBlock block(kBlockSize, number);
    Fill(block, ++ledger_.versions[number]);
    Timed([&] { scheduler_.Submit(block, ioWrite, true); });
    ++counts_.writes;
  }

  // Adjacent blocks written without waiting, then waited for: material for joined runs.
  void WriteRun(uint64_t first, uint64_t count) {
    // Locks are taken in rising block order and the other operations hold just one, so overlapping
    // runs cannot deadlock. Being declared before run, they are released only after the blocks are
    // gone.
    std::vector<std::unique_lock<std::mutex>> locks;
    std::vector<std::unique_ptr<TBlock>> run;
    for (uint64_t number = first; number < first + count; ++number) {
      locks.emplace_back(ledger_.locks[number]);
      // Allocated one by one so that a block keeps its address while the vector grows; the
      // scheduler may still be working on it.
      run.push_back(std::make_unique<TBlock>(kBlockSize, number));
      Fill(*run.back(), ++ledger_.versions[number]);
      scheduler_.Submit(*run.back(), ioWrite, false);
    }
    for (auto& block : run) {
      block->WaitIO();
      block->CheckError();
      // A finished write must have cleared the dirty flag. One that is still set counts as a
      // mismatch, though no data is compared here.
      if (block->HasFlag(bfDirty)) ++counts_.mismatches;
      ++counts_.writes;
    }
  }

  // Needs the block's ledger lock, as the caller raises the version in the same step.
  void Fill(TBlock& block, uint32_t version) {
    const std::vector<uint8_t> data = VersionData(block.Number(), version);
    std::memcpy(block.Buffer(), data.data(), kBlockSize);
    block.SetFlags(FlagsOf(block.Number()) | bfDirty | bfValid);
  }

  template <typename Action>
  void Timed(Action action) {
    const auto start = std::chrono::steady_clock::now();
    action();
    const int64_t took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    int64_t longest = counts_.longestWaitMs.load();
    // Raises the shared maximum without a lock. A failed exchange loads the current value into
    // longest, so the loop tries again only while this wait is still the longer one.
    while (took > longest && !counts_.longestWaitMs.compare_exchange_weak(longest, took)) {
    }
  }

  TScheduler& scheduler_;
  TLedger& ledger_;
  TCounts& counts_;
  std::mt19937 random_;
};

}  // namespace

TEST(SchedulerStress, ReadsSeeTheLastWriteOfBlocksSharedByManyThreadsAndTheDiskHoldsItEncrypted) {
  TTempContainerFile file(kBlocks);
  TWinfileContainer container;
  container.Mount(IContainer::kModeReadWrite, file.WidePath());
  const std::vector<uint8_t> masterKey = KnownMasterKey();
  TBCryptoModule crypto;
  UseMasterKey(crypto, masterKey);
  TLedger ledger;
  TCounts counts;
  {
    // The inner scope ends the scheduler before the container is closed below.
    TFastScheduler scheduler;
    scheduler.SetContainer(&container);
    scheduler.SetCryptoModule(&crypto);
    scheduler.Resume();

    // Every block gets a first version, so each read has something to compare with.
    for (uint64_t first = 0; first < kBlocks; first += 4) {
      // Sixteen batches of four adjacent blocks, waited for batch by batch. The blocks must live
      // until their transfers are over.
      std::vector<std::unique_ptr<TBlock>> run;
      for (uint64_t number = first; number < first + 4; ++number) {
        run.push_back(std::make_unique<TBlock>(kBlockSize, number));
        const auto data = VersionData(number, ++ledger.versions[number]);
        std::memcpy(run.back()->Buffer(), data.data(), kBlockSize);
        run.back()->SetFlags(FlagsOf(number) | bfDirty);
        scheduler.Submit(*run.back(), ioWrite, false);
      }
      for (auto& block : run) block->WaitIO();
    }

    const auto end = std::chrono::steady_clock::now() + kRunTime;
    std::vector<std::thread> threads;
    std::vector<std::unique_ptr<TWorker>> workers;
    for (int i = 0; i < kThreads; ++i) {
      workers.push_back(std::make_unique<TWorker>(scheduler, ledger, counts, 100 + i));
      // Captures the worker itself and not the vector slot, which moves when the vector grows.
      threads.emplace_back([&worker = *workers.back(), end] { worker.Run(end); });
    }
    // Joined before the stop, because a running worker may still submit blocks and wait for them.
    for (auto& thread : threads) thread.join();
    scheduler.Stop();
    EXPECT_EQ(scheduler.FatalException(), nullptr);
  }
  container.Close();

  EXPECT_EQ(counts.mismatches, 0);
  EXPECT_GE(counts.reads, kMinimumEach);
  EXPECT_GE(counts.writes, kMinimumEach);
  // A wait as long as the idle time-out would mean that the scheduler was not woken by the request
  // but only found it when the time-out ran out.
  EXPECT_LT(counts.longestWaitMs, TScheduler::kIdleWait.count()) << "a waited transfer sat out the idle time-out";

  for (uint64_t number = 0; number < kBlocks; ++number) {
    const std::vector<uint8_t> raw = file.RawBlock(number);
    const std::vector<uint8_t> expected = VersionData(number, ledger.versions[number]);
    if (FlagsOf(number) & bfPlain) {
      EXPECT_TRUE(raw == expected) << "plain block " << number << " differs on the disk";
    } else {
      // Differing from the clear data is not enough, as damaged data would differ too; decrypting
      // with the master key and block number must give back the last version.
      EXPECT_FALSE(raw == expected) << "block " << number << " is on the disk in clear";
      EXPECT_TRUE(DecryptRawBlock(masterKey, number, raw) == expected) << "block " << number << " differs on the disk";
    }
  }
}
