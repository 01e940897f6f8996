// Power cuts at every write of the container: whatever the cut, the next mount finds the
// metadata in one of the states that were committed, with the bitmaps, the free counts and the
// data of every file that state lists in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "crash_cuts.h"
#include "engine/block_manager.h"
#include "engine/journal.h"
#include "engine/journal_format.h"
#include "engine/little_endian.h"
#include "memory_container.h"
#include "metadata_workload.h"
#include "recording_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using Testing::TCut;
using Testing::TMemoryContainer;
using Testing::TMetadataWorkload;
using Testing::TRecordingContainer;
using Testing::TTestVolume;

constexpr uint32_t kBlockSize = 4096;
constexpr uint64_t kBlocks = 1200;  // the layout takes 1028

using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;

TStream Hold(TBlockManager& manager, TDataStream* stream) {
  return TStream(stream, [&manager](TDataStream* held) { manager.CloseStream(held); });
}

// Runs the workload over the recording container and unmounts cleanly.
void RunWorkload(TRecordingContainer& container, uint64_t stateBlock, const TBlockManagerSettings& settings,
                 uint32_t steps) {
  TTestVolume volume(container, settings);
  volume.Mount();
  // Started after the mount, so the cuts fall only on writes of the workload and of the unmount,
  // and the image before the first recorded write is already a mounted container.
  container.StartRecording();
  TMetadataWorkload workload(stateBlock);
  for (uint32_t step = 0; step < steps; ++step) workload.Step(volume.Manager());
  volume.Unmount();
}

// Takes one cut through a whole recovery: mounts the image in a container of its own, lets the
// workload check the state it finds, and returns the version of that state. The text in where
// names the cut in a failure message.
uint32_t CheckCut(const std::vector<uint8_t>& image, uint64_t stateBlock, const std::string& where) {
  TMemoryContainer container(image);
  TTestVolume volume(container);
  volume.Mount();
  const uint32_t version = TMetadataWorkload::Check(volume.Manager(), stateBlock, where);
  volume.Unmount();
  return version;
}

// Goes through the cuts from the earliest to the latest. Each must show a version no lower than
// the one before, since more writes on the disk may not lose a commit that fewer writes had
// already kept. A cut consists of a number of whole writes and some bytes of the next one.
void CheckEveryCut(const TRecordingContainer& container, uint64_t stateBlock, uint32_t finalVersion) {
  uint32_t previous = 0;
  for (const TCut& cut : Testing::EveryCut(container)) {
    const std::string where =
        "cut after " + std::to_string(cut.Writes) + " writes + " + std::to_string(cut.TornBytes) + " bytes";
    const uint32_t version = CheckCut(container.ImageAfter(cut.Writes, cut.TornBytes), stateBlock, where);
    EXPECT_GE(version, previous) << where << ": a committed state went back";
    previous = version;
    // Also sees failures raised inside the workload's check. Stopping at the first keeps one
    // broken cut from being reported again for every later one.
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(previous, finalVersion) << "after a clean unmount every transaction is there";
}

TEST(MetadataCrashTest, EveryCutLeavesACommittedStateWhenEachCommitHasItsOwnGroup) {
  uint64_t stateBlock = 0;
  TRecordingContainer container(TMetadataWorkload::PreparedImage(kBlocks, stateBlock));
  // Each step commits one version, so twelve steps must end at version 12.
  RunWorkload(container, stateBlock, Testing::FastSettings(), 12);
  CheckEveryCut(container, stateBlock, 12);
}

TEST(MetadataCrashTest, EveryCutLeavesACommittedStateWhenGroupsHoldSeveralCommits) {
  TBlockManagerSettings settings = Testing::FastSettings();
  settings.Journal.HandOverInterval = std::chrono::hours(1);
  // With the interval out of reach, only the count of 12 blocks closes a group. A cut may then
  // drop several commits at once, but never part of one. Whatever is still in the open group after
  // the last step has to be written by the unmount, or the final version would fall short of 12.
  settings.Journal.GroupBlockLimit = 12;
  uint64_t stateBlock = 0;
  TRecordingContainer container(TMetadataWorkload::PreparedImage(kBlocks, stateBlock));
  RunWorkload(container, stateBlock, settings, 12);
  CheckEveryCut(container, stateBlock, 12);
}

// The group that wraps the journal to its start, cut at each of its writes.
TEST(MetadataCrashTest, EveryCutOfTheGroupThatWrapsTheJournalLeavesACommittedState) {
  uint64_t metadata = 0;
  std::vector<uint8_t> image;
  {
    TMemoryContainer container(kBlocks * kBlockSize);
    TTestVolume volume(container);
    volume.Format();
    volume.Manager().BeginTransaction();
    // Only the place of the stream matters here; its blocks get their first known content from
    // version 1 below.
    TStream stream = Hold(volume.Manager(), volume.Manager().AllocStream(100, sfJournaled));
    metadata = stream->FirstBlock;
    volume.Manager().Commit();
    volume.Unmount();
    image = container.Image();
  }
  TRecordingContainer container(image);
  TTestVolume volume(container);
  volume.Mount();
  TBlockManager& manager = volume.Manager();
  // Commits all 100 blocks filled with one byte value and waits until the writer is done. Because
  // of that wait, version 10 is already home when the recording starts, and the recording holds
  // the writes of version 11 alone.
  auto commitVersion = [&](uint8_t version) {
    manager.BeginTransaction();
    TStream stream = Hold(manager, manager.OpenStream(100, sfJournaled, metadata));
    const std::vector<uint8_t> bytes(100 * kBlockSize, version);
    manager.WriteStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
    manager.Commit();
    manager.Journal().WaitUntilWritten();
  };
  // Groups of 100 blocks take 102 pages: ten fit behind the header, the eleventh wraps.
  for (uint8_t version = 1; version <= 10; ++version) commitVersion(version);
  container.StartRecording();
  commitVersion(11);
  // Ends the session without an unmount, so that the last cut still leaves a container in need of
  // recovery.
  volume.Abandon();

  // Recovers one cut and tells which version it shows. A mixture of versions gives -1, which no
  // byte value can equal, so a half-applied group is never taken for a version.
  auto versionOf = [&](const std::vector<uint8_t>& cutImage) {
    TMemoryContainer cutContainer(cutImage);
    TTestVolume cutVolume(cutContainer);
    cutVolume.Mount();
    TStream stream = Hold(cutVolume.Manager(), cutVolume.Manager().OpenStream(100, sfJournaled, metadata));
    std::vector<uint8_t> bytes(100 * kBlockSize);
    cutVolume.Manager().ReadStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
    cutVolume.Unmount();
    const bool uniform = std::all_of(bytes.begin(), bytes.end(), [&](uint8_t byte) { return byte == bytes[0]; });
    return uniform ? int{bytes[0]} : -1;
  };
  int previous = 10;
  for (const TCut& cut : Testing::EveryCut(container)) {
    const int version = versionOf(container.ImageAfter(cut.Writes, cut.TornBytes));
    // Starting from 10, this allows a single change to 11 and no way back: once a cut has shown
    // 11, previous is 11 and only 11 passes.
    EXPECT_TRUE(version == previous || version == 11)
        << "cut after " << cut.Writes << " writes + " << cut.TornBytes << " bytes: version " << version;
    previous = version;
  }
  EXPECT_EQ(previous, 11);
}

}  // namespace
}  // namespace EFS
