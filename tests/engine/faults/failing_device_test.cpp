// A device that dies in the middle of a workload: from the Nth write on it fails every write
// with EIO, or drops every write while reporting success (a pulled device). Every N from the
// first write of the mount to the last of the unmount is tried. Whatever the point:
// - a failed write is never silent: some call of the engine raises it, Unmount at the latest,
//   and the file system is left unmounted;
// - a container that says it was unmounted cleanly holds every operation that returned;
// - the next mount of what the device holds replays the journal when needed, the file system
//   is whole, and it holds the operations up to some point in the order they returned, at least
//   all those a successful Flush confirmed before the device failed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

#include "consistency_check.h"
#include "engine/block.h"
#include "engine/efs_fixture.h"
#include "failing_container.h"
#include "memory_container.h"
#include "prefix_check.h"
#include "random_workload.h"
#include "tree_model.h"

namespace EFS::Testing {
namespace {

constexpr uint64_t kBlocks = 1600;
constexpr uint64_t kBaseSeed = 71;
constexpr size_t kBaseOps = 25;
constexpr uint64_t kFirstSeed = 4242;
constexpr size_t kOps = 30;
constexpr size_t kFlushEvery = 4;

struct TBase {
  std::vector<uint8_t> Image;
  TTreeModel Tree;
};

// A formatted container with a few folders and files, cleanly unmounted.
const TBase& Base() {
  static const TBase base = [] {
    TMemoryContainer container(kBlocks * 4096);
    TEFilesystem fs;
    FormatInto(fs, container);
    TRandomWorkload workload({}, kBaseSeed);
    for (size_t i = 0; i < kBaseOps; ++i) Apply(fs, workload.Next());
    TBase built{{}, ReadTree(fs)};
    fs.Unmount();
    built.Image = container.Image();
    return built;
  }();
  return base;
}

struct TRun {
  bool MountFailed = false;
  size_t Done = 0;       // operations that returned
  size_t Attempted = 0;  // and the one that raised, if any
  size_t Confirmed = 0;  // operations a Flush confirmed while every write so far had landed
  bool Raised = false;   // some call raised the device's failure
  bool UnmountRaised = false;
  bool StillMounted = false;
};

// The workload over the device, a Flush every few operations, then Unmount. Stops at the first
// call that raises.
TRun RunOver(TFailingContainer& device, uint64_t seed) {
  TRun run;
  TEFilesystem fs;
  try {
    MountFrom(fs, device);
  } catch (const EFException&) {
    run.MountFailed = run.Raised = true;
    run.StillMounted = fs.IsMounted();
    return run;
  }
  TRandomWorkload workload(Base().Tree, seed);
  try {
    for (size_t i = 0; i < kOps; ++i) {
      const TOp op = workload.Next();
      run.Attempted = i + 1;
      Apply(fs, op);
      run.Done = i + 1;
      if (run.Done % kFlushEvery == 0) {
        fs.Flush();
        if (!device.Failed()) run.Confirmed = run.Done;
      }
    }
  } catch (const EFException&) {
    run.Raised = true;
  }
  try {
    fs.Unmount();
  } catch (const EFException&) {
    run.UnmountRaised = run.Raised = true;
  }
  run.StillMounted = fs.IsMounted();
  return run;
}

bool ClaimsClean(const TMemoryContainer& container) {
  return container.RawBlock(0)[SuperblockFormat::kMountedOffset] == 0;
}

// Mounts what the device holds and checks it against the run.
void CheckAftermath(TMemoryContainer& device, uint64_t seed, const TRun& run, const std::string& where) {
  SCOPED_TRACE(where);
  const bool claimsClean = ClaimsClean(device);
  const bool untouched = device.Image() == Base().Image;
  TEFilesystem fs;
  try {
    MountFrom(fs, device);
    EXPECT_TRUE(claimsClean) << "a container left mounted mounted without a replay";
  } catch (const TEFilesystem::RecoverErr& notice) {
    ASSERT_EQ(notice.Message, FilesystemErrors::kRecovered);
  }
  ASSERT_TRUE(fs.IsMounted());
  const TTreeModel recovered = ReadTree(fs);
  fs.Unmount();
  const TConsistencyReport report = CheckConsistency(device, kEfsPassphrase);
  ASSERT_TRUE(report.Consistent()) << report.Describe();

  // A container that says it is clean holds everything that returned, unless nothing of the
  // mount reached it at all.
  const size_t least = claimsClean && !untouched ? run.Done : run.Confirmed;
  const TPrefixMatch match = MatchPrefix(Base().Tree, seed, least, run.Attempted, recovered);
  EXPECT_TRUE(match.Found) << "not the first k of " << run.Attempted << " operations for any k from " << least << ": "
                           << match.Difference;
}

// The writes of a run on a device that never fails.
uint64_t WritesOfAWholeRun(uint64_t seed) {
  TMemoryContainer device(Base().Image);
  TFailingContainer counting(device);
  const TRun run = RunOver(counting, seed);
  EXPECT_FALSE(run.Raised);
  EXPECT_EQ(run.Done, kOps);
  EXPECT_TRUE(ClaimsClean(device));
  return counting.Writes();
}

// A file written in place leaves its data in the block cache; the next commit hands its group
// over and must write that data first, which the dead device refuses. The file being created
// by that commit is rolled back, and nothing of it stays behind, in memory or on the device.
TEST(FailingDeviceCalls, ACreateWhoseCommitFailsLeavesNothingBehind) {
  TMemoryContainer device(Base().Image);
  TFailingContainer dying(device);
  const std::string before(8192, 'a');
  {
    TEFilesystem fs;
    MountFrom(fs, dying);
    const uint64_t file = fs.Open(u"/in-place", 0x2A0, 0, odCreateNew, 0, 0);
    uint64_t written = 0;
    fs.Write(file, before.data(), before.size(), written);
    fs.Flush();
    fs.Seek(file, 0, skBegin);
    fs.Write(file, "bbbb", 4, written);

    dying.FailFromNextWrite();
    EXPECT_THROW(fs.Open(u"/new", 0x2A0, 0, odCreateNew, 0, 0), TBlock::WriteErr);
    EXPECT_FALSE(fs.Exists(u"/new"));
    try {
      fs.Close(file);
    } catch (const EFException&) {
    }
    EXPECT_THROW(fs.Unmount(), EFException);
  }
  TEFilesystem fs;
  EXPECT_THROW(MountFrom(fs, device), TEFilesystem::RecoverErr);
  EXPECT_FALSE(fs.Exists(u"/new"));
  EXPECT_EQ(fs.GetAttributes(u"/in-place") & eaFile, eaFile);
  fs.Unmount();
  const TConsistencyReport report = CheckConsistency(device, kEfsPassphrase);
  EXPECT_TRUE(report.Consistent()) << report.Describe();
}

class FailingDevice : public ::testing::TestWithParam<TFailingContainer::TMode> {};

// KELVANE_DEVICE_WORKLOADS sets how many workloads, each from a seed of its own, are swept (the
// soak run sweeps more).
int Workloads() {
  const char* workloads = std::getenv("KELVANE_DEVICE_WORKLOADS");
  return workloads ? std::atoi(workloads) : 1;
}

TEST_P(FailingDevice, EveryFailurePointIsReportedAndRecovered) {
  const TFailingContainer::TMode mode = GetParam();
  uint64_t points = 0;
  for (uint64_t seed = kFirstSeed; seed < kFirstSeed + static_cast<uint64_t>(Workloads()); ++seed) {
    const uint64_t writes = WritesOfAWholeRun(seed);
    ASSERT_GT(writes, 100u);
    size_t replays = 0;
    for (uint64_t failing = 0; failing < writes; ++failing, ++points) {
      const std::string where = "workload " + std::to_string(seed) + ", device failing from write " +
                                std::to_string(failing) + " of " + std::to_string(writes);
      TMemoryContainer device(Base().Image);
      TFailingContainer dying(device, failing, mode);
      const TRun run = RunOver(dying, seed);
      EXPECT_FALSE(run.StillMounted) << where;
      if (mode == TFailingContainer::TMode::FailWithEIO && dying.Failed()) {
        EXPECT_TRUE(run.Raised) << where << ": the failure went unreported";
        EXPECT_TRUE(run.UnmountRaised || run.MountFailed) << where << ": Unmount reported success";
      }
      replays += !ClaimsClean(device);
      CheckAftermath(device, seed, run, where);
      if (HasFatalFailure() || HasFailure()) return;
    }
    EXPECT_GT(replays, writes / 2);
  }
  std::cout << "[ FIGURES  ] " << points << " failure points tried\n";
}

INSTANTIATE_TEST_SUITE_P(Modes, FailingDevice,
                         ::testing::Values(TFailingContainer::TMode::FailWithEIO,
                                           TFailingContainer::TMode::DropSilently),
                         [](const auto& info) {
                           return info.param == TFailingContainer::TMode::FailWithEIO ? std::string("FailWithEIO")
                                                                                      : std::string("DropSilently");
                         });

}  // namespace
}  // namespace EFS::Testing
