// The journal writer and the scheduler against the threads that call the block manager.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/block_manager.h"
#include "engine/journal.h"
#include "memory_container.h"
#include "metadata_workload.h"
#include "platform/manual_reset_event.h"
#include "test_volume.h"

namespace EFS {
namespace {

using Testing::TMemoryContainer;
using Testing::TMetadataWorkload;
using Testing::TTestVolume;

constexpr uint32_t kBlockSize = 4096;

TEST(JournalConcurrencyTest, CallersTakingTurnsWhileTheWriterAndSchedulerWorkLeaveEveryChangeInPlace) {
  uint64_t stateBlock = 0;
  TMemoryContainer container(TMetadataWorkload::PreparedImage(4096, stateBlock));
  TBlockManagerSettings settings = Testing::FastSettings();
  // Room for 48 blocks.
  settings.CacheBudget = 48 * kBlockSize;  // eviction runs on both sides
  settings.Journal.WriterWait = std::chrono::milliseconds(5);
  TTestVolume volume(container, settings);
  volume.Mount();

  // Two callers under one outer lock, as the user-interface thread and a media reader take
  // turns under the file system's lock.
  TMetadataWorkload workload(stateBlock);
  std::mutex fileSystemLock;
  // The lock covers a step and its flush, so the callers never overlap inside the manager; what
  // runs beside them is the writer and the scheduler. It is released after each step so the two
  // can alternate. Each caller flushes six times, at steps 0, 10 and so on to 50.
  auto caller = [&] {
    for (int step = 0; step < 60; ++step) {
      std::lock_guard<std::mutex> guard(fileSystemLock);
      workload.Step(volume.Manager());
      if (step % 10 == 0) volume.Manager().FlushAll();
    }
  };
  std::thread first(caller);
  std::thread second(caller);
  first.join();
  second.join();
  volume.Unmount();

  TTestVolume remounted(container);
  EXPECT_FALSE(remounted.Mount().Replayed);
  // Two callers with 60 steps each make 120.
  EXPECT_EQ(TMetadataWorkload::Check(remounted.Manager(), stateBlock, "after a clean unmount"), 120u);
  remounted.Unmount();
}

TEST(JournalConcurrencyTest, ABlockFreedWhileTheWriterStillHoldsItsOldImageIsReusedOnlyOnceTheImageIsHome) {
  TMemoryContainer container(2048 * kBlockSize);
  TTestVolume volume(container);
  volume.Format();
  TBlockManager& manager = volume.Manager();
  using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;
  // Closes the stream through the manager instead of deleting it, so a held stream must not
  // outlive the manager.
  auto hold = [&manager](TDataStream* stream) {
    return TStream(stream, [&manager](TDataStream* held) { manager.CloseStream(held); });
  };

  manager.BeginTransaction();
  TStream metadata = hold(manager.AllocStream(1, sfJournaled));
  manager.Commit();
  // Lets the first allocation settle before the hook below is installed, so the hook catches the
  // image written later.
  manager.Journal().WaitUntilWritten();
  const uint64_t block = metadata->FirstBlock;

  // Hold the scheduler as it writes the new metadata image home.
  Platform::ManualResetEvent release(false);
  std::atomic<bool> holding{false};
  container.FailWrite = [&](uint64_t offset, uint32_t bytes) {
    // Matches a write that covers the block's first byte: block 5 starts at 20480 and lies in a
    // write of 8192 bytes from 16384. The exchange runs only on a match and returns false once, so
    // a single write is held and later ones pass.
    if (offset <= block * kBlockSize && block * kBlockSize < offset + bytes && !holding.exchange(true)) release.Wait();
    // False lets the write go through; the hook only delays it.
    return false;
  };
  manager.BeginTransaction();
  const std::vector<uint8_t> image(kBlockSize, 'm');
  manager.WriteStream(metadata.get(), image.data(), kBlockSize, 1);
  manager.Commit();
  // The block is freed while its image is still held. These commits must return without waiting
  // for that write, because this same thread releases it further down.
  manager.BeginTransaction();
  manager.FreeStream(metadata.get());
  manager.Commit();

  std::atomic<bool> allocated{false};
  TStream data;
  std::thread reuse([&] {
    manager.BeginTransaction();
    data = hold(manager.AllocStream(1, 0));
    // Set only once AllocStream has returned, so it marks the moment the block is handed out.
    allocated = true;
    const std::vector<uint8_t> bytes(kBlockSize, 'd');
    manager.WriteStream(data.get(), bytes.data(), kBlockSize, 1);
    manager.Commit();
  });
  while (!holding) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // Gives the other thread time to reach its allocation, which must still be waiting afterwards.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(allocated) << "the block is handed out while its old image is still on its way home";
  // Has to come before the join, since the other thread cannot finish while the write is held.
  release.Set();
  reuse.join();
  // The test proves something only if the freed block itself is reused.
  ASSERT_EQ(data->FirstBlock, block);
  container.FailWrite = nullptr;
  volume.Unmount();
  // An old image arriving after the reuse would leave 'm' here.
  EXPECT_EQ(Testing::DecryptedBlock(container, block), std::vector<uint8_t>(kBlockSize, 'd'));
}

}  // namespace
}  // namespace EFS
