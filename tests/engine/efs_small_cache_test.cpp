// A file system whose block cache has a small budget, under heavy journal traffic, multi-block
// reads and several threads: every call must end. A watchdog fails the test when the threads stop
// moving, so that a lock-up is reported instead of holding the run until its time-out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "efs_fixture.h"

namespace EFS::Testing {
namespace {

// Ends the process with a failure when it is not dismissed within the time given.
class TWatchdog {
 public:
  TWatchdog(std::chrono::seconds limit, const char* what)
      : thread_([this, limit, what] {
          std::unique_lock lock(mutex_);
          if (!done_changed_.wait_for(lock, limit, [this] { return done_; })) {
            std::fprintf(stderr, "watchdog: %s did not end within %lld s; the engine is locked up\n", what,
                         static_cast<long long>(limit.count()));
            std::fflush(stderr);
            std::_Exit(3);
          }
        }) {}
  ~TWatchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_changed_;
  bool done_ = false;
  std::thread thread_;
};

std::string Pattern(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7 + i / 4096);
  return bytes;
}

TBlockManagerSettings WithBudget(uint64_t blocks) {
  TBlockManagerSettings settings = FastSettings();
  settings.CacheBudget = blocks * 4096;
  return settings;
}

class EfsSmallCache : public TEfsTest, public ::testing::WithParamInterface<uint64_t> {
 protected:
  EfsSmallCache() : TEfsTest(8192, WithBudget(GetParam())) {}
};

TEST_P(EfsSmallCache, MultiBlockReadsAfterManyCommitsEnd) {
  TWatchdog watchdog(std::chrono::seconds(120), "a read after many commits");
  const std::string big = Pattern(1 << 20, 'a');
  WriteFile(u"/big", big);
  for (int commit = 0; commit < 400; ++commit) {
    WriteFile(u"/small" + Platform::FromUtf8(std::to_string(commit % 20)), Pattern(100 + commit, 's'));
  }
  EXPECT_EQ(ReadFile(u"/big"), big);
  Remount();
  EXPECT_EQ(ReadFile(u"/big"), big);
}

TEST_P(EfsSmallCache, ThreadsReadingAndCommittingAtOnceEnd) {
  TWatchdog watchdog(std::chrono::seconds(180), "the threaded workload");
  constexpr int kThreads = 4;
  std::vector<std::string> files;
  for (int t = 0; t < kThreads; ++t) {
    files.push_back(Pattern(384 * 1024 + t * 4096, static_cast<char>('A' + t)));
    WriteFile(u"/file" + Platform::FromUtf8(std::to_string(t)), files.back());
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const WideString name = u"/file" + Platform::FromUtf8(std::to_string(t));
      const WideString note = u"/note" + Platform::FromUtf8(std::to_string(t));
      for (int round = 0; round < 12; ++round) {
        if (ReadFile(name) != files[t]) ++mismatches;
        for (int commit = 0; commit < 15; ++commit) WriteFile(note, Pattern(3000 + commit * 50, 'n'));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
}

// Long writes of whole blocks go straight into the cache as runs, shorter and unaligned ones block
// by block, over blocks the cache holds or not: a second handle on the file reads every change at
// once, and the container holds them all after a remount.
TEST_P(EfsSmallCache, MixedWholeAndPartialWritesReadBackThroughAnotherHandle) {
  const uint64_t writer = fs_.Open(u"/mixed", 0x2A0, 0, odCreateNew, 0, 0);
  const uint64_t reader = fs_.Open(u"/mixed", 0x2A0, 0, odOpenExisting, 0, 0);
  std::string model;
  struct TWrite {
    uint64_t at;
    size_t bytes;
    char seed;
  };
  const TWrite writes[] = {
      {0, 300 * 1024, 'a'},                // whole blocks into a new file
      {4000, 100, 'b'},                    // across a block boundary, over cached blocks
      {8192 + 5, 200 * 1024, 'c'},         // unaligned: block by block
      {64 * 1024, 256 * 1024, 'd'},        // aligned, over blocks written before, to past the end
      {320 * 1024, 40 * 1024 + 123, 'e'},  // at the end, ending inside a block
  };
  for (const TWrite& write : writes) {
    SCOPED_TRACE(write.seed);
    const std::string bytes = Pattern(write.bytes, write.seed);
    fs_.Seek(writer, static_cast<int64_t>(write.at), skBegin);
    uint64_t written = 0;
    fs_.Write(writer, bytes.data(), bytes.size(), written);
    if (model.size() < write.at + bytes.size()) model.resize(write.at + bytes.size(), '\0');
    model.replace(write.at, bytes.size(), bytes);
    EXPECT_TRUE(ReadThrough(fs_, reader) == model) << "the other handle reads other bytes";
  }
  fs_.Close(reader);
  fs_.Close(writer);
  Remount();
  const uint64_t handle = fs_.Open(u"/mixed", 0x2A0, 0, odOpenExisting, 0, 0);
  EXPECT_TRUE(ReadThrough(fs_, handle) == model) << "the container holds other bytes";
  fs_.Close(handle);
}

INSTANTIATE_TEST_SUITE_P(Budgets, EfsSmallCache, ::testing::Values(48, 64, 256, 1024),
                         [](const auto& info) { return std::to_string(info.param) + "Blocks"; });

}  // namespace
}  // namespace EFS::Testing
