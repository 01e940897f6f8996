/*
 * Measures how fast the engine's crypto module encrypts runs of blocks and decrypts single blocks,
 * on one thread and then on as many threads as the process may use cores. Each thread has a worker
 * with its own module, blocks and run buffer, so the threads share no data of these. Encryption
 * fills the run buffers that decryption later reads, so a worker must have encrypted once before
 * its first decrypting pass.
 */
#include "bench/support/engine_cipher_probe.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <span>
#include <thread>
#include <vector>

#include "bench/support/bench_clock.h"
#include "engine/bcrypto_module.h"
#include "engine/block.h"
#include "engine/io_scheduler.h"

namespace Bench {

namespace {

constexpr uint16_t kBlockSize = 4096;
constexpr size_t kRuns = 8;  // 1 MiB of blocks: the cipher is measured, not memory
constexpr size_t kBlocks = kRuns * EFS::kMaxRunBlocks;
constexpr size_t kPassesPerRound = 32;  // 32 MiB a round and a thread
constexpr int kRounds = 3;

// One thread's blocks, keyed module and run buffer.
class TCipherWorker {
 public:
  TCipherWorker() : runBuffer_(kBlocks * kBlockSize) {
    const uint8_t passphrase[] = "benchmark";
    module_.SetPassphrase(passphrase, sizeof passphrase - 1);
    module_.GenerateMasterKey(32);
    for (size_t b = 0; b < kBlocks; ++b) {
      blocks_.push_back(std::make_unique<EFS::TBlock>(kBlockSize, b + 2));
      module_.FillRandom(blocks_.back()->Buffer(), kBlockSize);
      sources_.push_back(blocks_.back().get());
    }
  }

  // Runs lie back to back in the run buffer, so block b lands at b * kBlockSize: block 3 at byte
  // 12288. DecryptPass walks the buffer in this same order.
  void EncryptPass() {
    for (size_t run = 0; run < kRuns; ++run) {
      const std::span<const EFS::TBlock* const> blocks(sources_.data() + run * EFS::kMaxRunBlocks, EFS::kMaxRunBlocks);
      module_.EncryptBlocksTo(blocks, runBuffer_.data() + run * EFS::kMaxRunBlocks * kBlockSize);
    }
  }

  void DecryptPass() {
    uint8_t* place = runBuffer_.data();
    for (auto& block : blocks_) {
      EFS::TBlock ciphertext(*block, place);
      // The block is built anew in each pass, so its flag has to be set each time.
      ciphertext.SetFlags(EFS::bfEncrypted);
      module_.DecryptBlockFrom(ciphertext, *block);
      place += kBlockSize;
    }
  }

  static constexpr uint64_t kPassBytes = kBlocks * kBlockSize;

 private:
  EFS::TBCryptoModule module_;
  std::vector<std::unique_ptr<EFS::TBlock>> blocks_;
  // Points at the blocks that blocks_ owns, in the same order, as EncryptBlocksTo takes a span of
  // pointers.
  std::vector<const EFS::TBlock*> sources_;
  std::vector<uint8_t> runBuffer_;
};

// MiB/s of the best round, all threads starting together and the round ending with the last.
double Rate(std::vector<TCipherWorker>& workers, bool encrypt) {
  double best = 0;
  for (int round = 0; round < kRounds; ++round) {
    // Threads count themselves in and then spin until go is set. The clock starts once the last
    // has arrived, which keeps thread creation out of the time.
    std::atomic<size_t> ready{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    Clock::time_point start;
    for (TCipherWorker& worker : workers) {
      threads.emplace_back([&, encrypt] {
        ++ready;
        while (!go.load()) std::this_thread::yield();
        for (size_t pass = 0; pass < kPassesPerRound; ++pass) encrypt ? worker.EncryptPass() : worker.DecryptPass();
      });
    }
    while (ready.load() < workers.size()) std::this_thread::yield();
    start = Clock::now();
    go = true;
    for (std::thread& thread : threads) thread.join();
    // Four threads at 32 passes of 1 MiB move 128 MiB; if the last ends after 0.04 s, the rate is
    // 3200 MiB/s.
    best = std::max(best, MiBPerSecond(workers.size() * kPassesPerRound * TCipherWorker::kPassBytes, Seconds(start)));
  }
  return best;
}

TCipherRates Rates(size_t threads) {
  std::vector<TCipherWorker> workers(threads);
  for (TCipherWorker& worker : workers) worker.EncryptPass();  // every run buffer holds ciphertext
  TCipherRates rates;
  rates.encrypt = Rate(workers, true);
  rates.decrypt = Rate(workers, false);
  return rates;
}

}  // namespace

// Counts the cores in the affinity mask, so a process bound to 2 cores of 16 gets 2. Where the
// mask can't be read, the hardware count stands in; that may be 0 when unknown, hence the floor of
// 1.
unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) != 0) return std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
}

TEngineCipherRates EngineCipherRates() {
  TEngineCipherRates rates;
  rates.cores = UsableCores();
  // The two measurements run one after the other, so the single thread does not compete with the
  // rest.
  rates.perCore = Rates(1);
  rates.allCores = Rates(rates.cores);
  return rates;
}

}  // namespace Bench
