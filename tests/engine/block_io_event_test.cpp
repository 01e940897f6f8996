// A block's I/O event under threads: every waiter wakes when the transfer ends, however the end
// and the wait interleave, and a waiter may destroy its block the moment WaitIO returns while
// the thread that ended the transfer is still finishing its wake-up. A watchdog turns a waiter
// that never wakes into a failure instead of a run held until its time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "engine/block.h"
#include "engine/blocking_queue.h"

using namespace EFS;

namespace {

constexpr uint16_t kBlockSize = 4096;
constexpr int kWaiters = 4;
constexpr int kEnders = 2;
constexpr int kRoundsEach = 4000;

// Ends the process with a failure when it is not dismissed within the time given.
class TWatchdog {
 public:
  explicit TWatchdog(std::chrono::seconds limit)
      : thread_([this, limit] {
          std::unique_lock lock(mutex_);
          if (!changed_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: a waiter did not wake within %lld s\n", static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(3);
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

// Ends the transfers of the blocks it is handed, some at once and some after a pause, so that
// the end falls before, during and after the waiter's check.
void EndTransfers(TBlockingQueue<TBlock*>& handed, unsigned seed) {
  std::minstd_rand random(seed);
  while (TBlock* block = handed.Pop()) {
    const unsigned pause = random() % 4;
    if (pause == 1) std::this_thread::yield();
    if (pause == 2) std::this_thread::sleep_for(std::chrono::microseconds(50));
    block->EndIO();
  }
}

TEST(BlockIOEvent, EveryWaiterWakesAndMayDestroyItsBlockAtOnce) {
  TWatchdog watchdog(std::chrono::seconds(120));
  TBlockingQueue<TBlock*> handed;
  std::vector<std::thread> enders;
  for (int e = 0; e < kEnders; ++e) enders.emplace_back([&handed, e] { EndTransfers(handed, 7919u * (e + 1)); });

  std::atomic<int> woken{0};
  std::vector<std::thread> waiters;
  for (int w = 0; w < kWaiters; ++w) {
    waiters.emplace_back([&handed, &woken, w] {
      for (int round = 0; round < kRoundsEach; ++round) {
        auto* block = new TBlock(kBlockSize, static_cast<uint64_t>(w) * kRoundsEach + round);
        block->BeginIO();
        handed.Push(block);
        block->WaitIO();
        if (block->IsIdle() && !block->HasFlag(bfBusy)) ++woken;
        // At once, while the ending thread may still be inside EndIO: it must no longer touch it.
        delete block;
      }
    });
  }
  for (std::thread& waiter : waiters) waiter.join();
  for (int e = 0; e < kEnders; ++e) handed.Push(nullptr);
  for (std::thread& ender : enders) ender.join();
  EXPECT_EQ(woken.load(), kWaiters * kRoundsEach);
}

TEST(BlockIOEvent, SeveralWaitersOfOneBlockAllWake) {
  TWatchdog watchdog(std::chrono::seconds(120));
  constexpr int kRounds = 2000;
  constexpr int kWaitersOfOne = 3;
  for (int round = 0; round < kRounds; ++round) {
    TBlock block(kBlockSize, static_cast<uint64_t>(round));
    block.BeginIO();
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int w = 0; w < kWaitersOfOne; ++w) {
      waiters.emplace_back([&block, &woken] {
        block.WaitIO();
        ++woken;
      });
    }
    if (round % 2 == 0) std::this_thread::yield();
    block.EndIO();
    for (std::thread& waiter : waiters) waiter.join();
    ASSERT_EQ(woken.load(), kWaitersOfOne);
  }
}

}  // namespace
