// The file system over either scheduler: the threaded one and the synchronous one that tests and
// fuzzing choose. Each case runs over both, with a block cache small enough that evictions write
// blocks while the cache is locked and reads go ahead in runs, so that the synchronous scheduler
// must do what the threaded one does: the same data, the same errors, the same unmount.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "efs_fixture.h"
#include "engine/bcrypto_module.h"
#include "engine/superblock_format.h"
#include "engine/synchronous_scheduler.h"

namespace EFS::Testing {
namespace {

constexpr uint64_t kCacheBlocks = 64;

TBlockManagerSettings SchedulerSettings(bool synchronous) {
  TBlockManagerSettings settings = FastSettings();
  settings.SynchronousIO = synchronous;
  settings.CacheBudget = kCacheBlocks * 4096;
  return settings;
}

std::string Pattern(size_t size, char seed) {
  std::string bytes(size, '\0');
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 13 + i / 4096);
  return bytes;
}

bool ClaimsClean(const TMemoryContainer& container) {
  return container.RawBlock(0)[SuperblockFormat::kMountedOffset] == 0;
}

class BlockIO : public TEfsTest, public ::testing::WithParamInterface<bool> {
 protected:
  BlockIO() : TEfsTest(kEfsDefaultBlocks, SchedulerSettings(GetParam())) {}
};

// Twelve times the cache's budget: blocks are evicted, written and read again all along, and
// the unmount finds the last ones still dirty.
TEST_P(BlockIO, AFileAcrossManyBlocksReadsBackAfterUnmountAndMount) {
  std::string file = Pattern(kCacheBlocks * 12 * 4096 + 1234, 'f');
  WriteFile(u"/large", file);
  const std::string patch = Pattern(3 * 4096 + 77, 'p');
  const uint64_t handle = fs_.Open(u"/large", 0x2A0, 0, odOpenExisting, 0, 0);
  fs_.Seek(handle, 200 * 4096 + 5, skBegin);
  uint64_t written = 0;
  fs_.Write(handle, patch.data(), patch.size(), written);
  fs_.Close(handle);
  file.replace(200 * 4096 + 5, patch.size(), patch);
  EXPECT_EQ(ReadFile(u"/large"), file);

  Remount();  // raises RecoverErr should the unmount have left anything unwritten
  EXPECT_EQ(ReadFile(u"/large"), file);
}

TEST_P(BlockIO, AFailedReadRaisesTheBlockReadErrorAndALaterReadSucceeds) {
  const std::string file = Pattern(40 * 4096, 'r');
  WriteFile(u"/file", file);
  Remount();  // nothing of the file cached
  const uint64_t handle = fs_.Open(u"/file", 0x2A0, 0, odOpenExisting, 0, 0);
  container_.FailRead = [](uint64_t, uint32_t) { return true; };
  ExpectError<TBlock::ReadErr>(
      [&] {
        std::string bytes(file.size(), '\0');
        uint64_t read = 0;
        fs_.Read(handle, bytes.data(), bytes.size(), read);
      },
      u"Failed to read block!", "a read from a failing container");
  container_.FailRead = nullptr;
  EXPECT_EQ(ReadThrough(fs_, handle), file);
  fs_.Close(handle);
}

// The unmount reports the failure and leaves the container marked mounted; the next mount
// replays the journal and finds everything flushed before the failure.
TEST_P(BlockIO, AFailedWriteIsRaisedByTheUnmountAndTheNextMountRecovers) {
  const std::string kept = Pattern(20 * 4096, 'k');
  WriteFile(u"/kept", kept);
  fs_.Flush();
  WriteFile(u"/lost", Pattern(20 * 4096, 'l'));
  container_.FailWrite = [](uint64_t, uint32_t) { return true; };
  ExpectError<TBlock::WriteErr>([&] { fs_.Unmount(); }, u"Failed to write block!",
                                "an unmount over a failing container");
  container_.FailWrite = nullptr;
  EXPECT_FALSE(ClaimsClean(container_));

  ExpectError<TEFilesystem::RecoverErr>([&] { MountFrom(fs_, container_, kEfsPassphrase, settings_); },
                                        FilesystemErrors::kRecovered, "the mount after the failure");
  EXPECT_EQ(ReadFile(u"/kept"), kept);
}

// Threads that read and commit at once submit blocks together with the journal writer: over
// the synchronous scheduler they take turns at the container and the crypto module.
TEST_P(BlockIO, ThreadsReadingAndWritingAtOnceKeepTheirData) {
  constexpr int kThreads = 4;
  std::vector<std::string> files;
  for (int t = 0; t < kThreads; ++t) {
    files.push_back(Pattern(48 * 4096 + t * 100, static_cast<char>('A' + t)));
    WriteFile(u"/file" + Platform::FromUtf8(std::to_string(t)), files.back());
  }
  std::atomic<int> mismatches{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      const WideString name = u"/file" + Platform::FromUtf8(std::to_string(t));
      const WideString note = u"/note" + Platform::FromUtf8(std::to_string(t));
      for (int round = 0; round < 6; ++round) {
        if (ReadWholeFile(fs_, name) != files[t]) ++mismatches;
        const std::string written = Pattern(9000 + round * 4096, static_cast<char>('a' + round));
        WriteWholeFile(fs_, note, written);
        if (ReadWholeFile(fs_, note) != written) ++mismatches;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches.load(), 0);
  Remount();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(ReadFile(u"/file" + Platform::FromUtf8(std::to_string(t))), files[t]);
}

INSTANTIATE_TEST_SUITE_P(Schedulers, BlockIO, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "Synchronous" : "Threaded"); });

// The scheduler on its own: every submission is over when Submit returns, and once stopped, or
// once a run has failed other than at the container, it takes no more work.
class SynchronousScheduler : public ::testing::Test {
 protected:
  SynchronousScheduler() {
    scheduler_.SetContainer(&container_);
    scheduler_.SetCryptoModule(&crypto_);
  }

  TBlock& NewBlock(uint64_t number) {
    blocks_.push_back(std::make_unique<TBlock>(4096, number));
    blocks_.back()->SetFlags(bfDirty | bfValid);
    return *blocks_.back();
  }

  TMemoryContainer container_{64 * 4096};
  TBCryptoModule crypto_;
  std::vector<std::unique_ptr<TBlock>> blocks_;
  TSynchronousScheduler scheduler_;
};

TEST_F(SynchronousScheduler, ARunIsOverWhenSubmitReturnsAndALaterReadDecryptsIt) {
  crypto_.SetPassphrase(reinterpret_cast<const uint8_t*>("pass"), 4);
  crypto_.GenerateMasterKey(32);
  scheduler_.Resume();
  std::vector<TBlock*> run;
  for (uint64_t number = 10; number < 13; ++number) {
    run.push_back(&NewBlock(number));
    std::memset(run.back()->Buffer(), static_cast<int>(number), 4096);
  }
  scheduler_.Submit(run, ioWrite);
  for (TBlock* block : run) {
    EXPECT_TRUE(block->IsIdle());
    EXPECT_FALSE(block->HasFlag(bfDirty));
    EXPECT_EQ(block->Pins(), 0);
  }
  EXPECT_NE(container_.RawBlock(11)[0], 11) << "stored in plain";

  TBlock read(4096, 11, TBlock::TToBeRead{});
  scheduler_.Submit(read, ioRead, false);
  EXPECT_TRUE(read.IsIdle());
  EXPECT_TRUE(read.HasFlag(bfValid));
  EXPECT_EQ(std::vector<uint8_t>(read.Buffer(), read.Buffer() + 4096), std::vector<uint8_t>(4096, 11));
}

TEST_F(SynchronousScheduler, AFailureOutsideTheContainerFailsThatRunAndEveryLaterOne) {
  scheduler_.Resume();
  TBlock& keyless = NewBlock(5);  // no master key: the cipher refuses it
  scheduler_.Submit(keyless, ioWrite, false);
  EXPECT_TRUE(keyless.IsIdle());
  EXPECT_EQ(keyless.Error(), beWrite);
  EXPECT_TRUE(keyless.HasFlag(bfDirty));

  crypto_.SetPassphrase(reinterpret_cast<const uint8_t*>("pass"), 4);
  crypto_.GenerateMasterKey(32);
  EXPECT_THROW(scheduler_.Submit(NewBlock(6), ioWrite, true), TBlock::WriteErr);
  TBlock read(4096, 6, TBlock::TToBeRead{});
  EXPECT_THROW(scheduler_.Submit(read, ioRead, true), TBlock::ReadErr);
}

TEST_F(SynchronousScheduler, ASubmissionAfterStopFails) {
  crypto_.SetPassphrase(reinterpret_cast<const uint8_t*>("pass"), 4);
  crypto_.GenerateMasterKey(32);
  scheduler_.Resume();
  scheduler_.Submit(NewBlock(1), ioWrite, true);
  scheduler_.Stop();
  TBlock& late = NewBlock(2);
  EXPECT_THROW(scheduler_.Submit(late, ioWrite, true), TBlock::WriteErr);
  EXPECT_TRUE(late.IsIdle());
  EXPECT_EQ(late.Pins(), 0);
}

}  // namespace
}  // namespace EFS::Testing
