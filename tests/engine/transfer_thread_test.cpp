// The transfer thread over a real container file: jobs queued together that follow each other
// on the container and in memory are moved at once, and a failure still lands on the right job.
#include "engine/transfer_thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "container_tools.h"
#include "engine/aligned_buffer.h"
#include "engine/block.h"
#include "engine/winfile_container.h"

using namespace EFS;
using namespace EFS::Testing;

namespace {

constexpr uint32_t kBlockSize = 4096;

class TransferThreadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk.Mount(IContainer::kModeReadWrite, file.WidePath());
    memory = buffer.Reserve(64 * kBlockSize);
    for (uint32_t i = 0; i < 64 * kBlockSize; ++i) memory[i] = static_cast<uint8_t>(i / kBlockSize + 1);
  }

  // A write of blocks count blocks from memory block from to container block to.
  TTransferJob& Job(uint64_t to, uint32_t from, uint32_t count) {
    jobs.push_back(std::make_unique<TTransferJob>());
    TTransferJob& job = *jobs.back();
    job.container = &container;
    job.write = true;
    job.offset = static_cast<int64_t>(to * kBlockSize);
    job.buffer = memory + size_t{from} * kBlockSize;
    job.bytes = count * kBlockSize;
    return job;
  }

  // Posts every job before the thread runs, so that it finds them all queued, and waits.
  void RunQueued() {
    for (auto& job : jobs) thread.Post(*job);
    thread.Resume();
    for (auto& job : jobs) thread.WaitDone(*job);
    thread.Stop();
  }

  TTempContainerFile file{128};
  TWinfileContainer disk;
  TFaultyContainer container{disk};
  TAlignedBuffer buffer;
  uint8_t* memory = nullptr;
  std::vector<std::unique_ptr<TTransferJob>> jobs;
  TTransferThread thread;
};

TEST_F(TransferThreadTest, JobsThatFollowEachOtherOnTheContainerAndInMemoryMoveAsOne) {
  Job(10, 0, 4);
  Job(14, 4, 4);
  Job(18, 8, 2);
  Job(20, 12, 2);  // follows on the container, not in memory
  Job(30, 14, 2);  // follows in memory, not on the container
  RunQueued();
  const std::vector<TTransfer> expected = {{'W', 10, 10}, {'W', 20, 2}, {'W', 30, 2}};
  EXPECT_EQ(container.Transfers(), expected);
  for (const auto& job : jobs) {
    EXPECT_TRUE(job->done);
    EXPECT_EQ(job->error, 0u);
  }
  // Each block landed where its own job put it.
  EXPECT_EQ(file.RawBlock(17), std::vector<uint8_t>(kBlockSize, 8));
  EXPECT_EQ(file.RawBlock(21), std::vector<uint8_t>(kBlockSize, 14));
}

TEST_F(TransferThreadTest, AJoinedTransferThatFailsIsRetriedJobByJobSoOnlyTheFailingJobCarriesTheError) {
  Job(0, 0, 4);
  Job(4, 4, 4);
  Job(8, 8, 4);
  container.failWritesOver = 5;
  RunQueued();
  EXPECT_EQ(jobs[0]->error, uint32_t{beNone});
  EXPECT_EQ(jobs[1]->error, uint32_t{beWrite});
  EXPECT_EQ(jobs[2]->error, uint32_t{beNone});
  const std::vector<TTransfer> expected = {{'W', 0, 4}, {'W', 8, 4}};
  EXPECT_EQ(container.Transfers(), expected);
  EXPECT_EQ(file.RawBlock(9), std::vector<uint8_t>(kBlockSize, 10));
}

// A write still being encrypted when the one before it is taken is waited for and joined to it:
// the disk gets one long write, not two short ones.
TEST_F(TransferThreadTest, AWriteThatContinuesTheOneTakenIsWaitedForAndMovedWithIt) {
  TTransferJob& first = Job(10, 0, 4);
  TTransferJob& encrypting = Job(14, 4, 4);
  encrypting.ready = false;
  thread.Post(first);
  thread.Post(encrypting);
  thread.Resume();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(thread.IsDone(first)) << "the first write went alone";
  thread.MarkReady(encrypting, nullptr);
  thread.WaitDone(first);
  thread.WaitDone(encrypting);
  thread.Stop();
  const std::vector<TTransfer> expected = {{'W', 10, 8}};
  EXPECT_EQ(container.Transfers(), expected);
  EXPECT_EQ(file.RawBlock(17), std::vector<uint8_t>(kBlockSize, 8));
}

// Reads from a container file run on several threads at once: each lands where its own job put
// it, and a read over the end of the file fails alone, whether it was joined to others first or
// moved on its own beside them.
TEST_F(TransferThreadTest, ConcurrentReadsEachLandInTheirOwnJobAndAFailureStaysWithItsJob) {
  constexpr uint32_t kFileBlocks = 128;
  constexpr uint32_t kJobBlocks = 4;
  constexpr uint32_t kJobs = 40;  // the last eight reach past the end of the file
  TAlignedBuffer image;
  uint8_t* written = image.Reserve(kFileBlocks * kBlockSize);
  for (uint32_t i = 0; i < kFileBlocks * kBlockSize; ++i) written[i] = static_cast<uint8_t>(i / kBlockSize + 1);
  disk.Seek(0);
  disk.Write(written, kFileBlocks * kBlockSize);
  ASSERT_TRUE(disk.ConcurrentReads());

  for (const uint32_t memoryStride : {kJobBlocks, kJobBlocks + 1}) {
    SCOPED_TRACE(memoryStride == kJobBlocks ? "adjacent in memory" : "apart in memory");
    TAlignedBuffer readBuffer;
    uint8_t* read = readBuffer.Reserve(size_t{kJobs} * memoryStride * kBlockSize);
    std::memset(read, 0, size_t{kJobs} * memoryStride * kBlockSize);
    std::vector<std::unique_ptr<TTransferJob>> reads;
    for (uint32_t i = 0; i < kJobs; ++i) {
      auto& job = *reads.emplace_back(std::make_unique<TTransferJob>());
      job.container = &disk;
      job.offset = int64_t{i} * kJobBlocks * kBlockSize;
      job.buffer = read + size_t{i} * memoryStride * kBlockSize;
      job.bytes = kJobBlocks * kBlockSize;
    }
    TTransferThread readers;
    for (auto& job : reads) readers.Post(*job);
    readers.Resume();
    for (auto& job : reads) readers.WaitDone(*job);
    readers.Stop();
    for (uint32_t i = 0; i < kJobs; ++i) {
      const TTransferJob& job = *reads[i];
      const bool inFile = (i + 1) * kJobBlocks <= kFileBlocks;
      EXPECT_EQ(job.error, inFile ? uint32_t{beNone} : uint32_t{beRead}) << i;
      EXPECT_FALSE(job.failure) << i;
      if (inFile) {
        EXPECT_EQ(std::memcmp(job.buffer, written + job.offset, job.bytes), 0) << i;
      }
    }
  }
}

// Stopped right after many reads were posted, the threads still move every one of them.
TEST_F(TransferThreadTest, StoppingWithReadsUnderWayMovesThemAll) {
  constexpr uint32_t kJobs = 64;
  disk.Seek(0);
  disk.Write(memory, 64 * kBlockSize);
  TAlignedBuffer readBuffer;
  uint8_t* read = readBuffer.Reserve(size_t{kJobs} * 2 * kBlockSize);
  std::vector<std::unique_ptr<TTransferJob>> reads;
  for (uint32_t i = 0; i < kJobs; ++i) {
    auto& job = *reads.emplace_back(std::make_unique<TTransferJob>());
    job.container = &disk;
    job.offset = int64_t{i} * kBlockSize;
    job.buffer = read + size_t{i} * 2 * kBlockSize;  // apart, so each is a transfer of its own
    job.bytes = kBlockSize;
  }
  TTransferThread readers;
  readers.Resume();
  for (auto& job : reads) readers.Post(*job);
  readers.Stop();
  for (uint32_t i = 0; i < kJobs; ++i) {
    EXPECT_TRUE(reads[i]->done) << i;
    EXPECT_EQ(reads[i]->error, uint32_t{beNone}) << i;
    EXPECT_FALSE(reads[i]->failure) << i;
    EXPECT_EQ(reads[i]->buffer[kBlockSize - 1], static_cast<uint8_t>(i + 1)) << i;
  }
}

}  // namespace
