// Power cuts at every write of the container: whatever the cut, the next mount finds the
// metadata in one of the states that were committed, with the bitmaps, the free counts and the
// data of every file that state lists in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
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
#include "recording_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using Testing::TCut;
using Testing::TMemoryContainer;
using Testing::TRecordingContainer;
using Testing::TTestVolume;

constexpr uint32_t kBlockSize = 4096;
constexpr uint64_t kBlocks = 2048;

using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;

TStream Hold(TBlockManager& manager, TDataStream* stream) {
  return TStream(stream, [&manager](TDataStream* held) { manager.CloseStream(held); });
}

// A file's data as written by version v: each byte tells the version and its place.
std::vector<uint8_t> DataOf(uint32_t version, uint16_t blocks) {
  std::vector<uint8_t> data(size_t{blocks} * kBlockSize);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(version * 31 + i / 7);
  return data;
}

// The metadata of the workload, kept in a journaled stream of kStateBlocks blocks: every block
// starts with the version of the transaction that wrote it; block 0 also lists the files (data
// streams) that version holds.
struct TState {
  struct TFile {
    uint64_t First;
    uint16_t Blocks;
    uint32_t Version;
  };
  static constexpr uint16_t kStateBlocks = 4;

  uint32_t Version = 0;
  std::vector<TFile> Files;

  void Write(TBlockManager& manager, uint64_t stateBlock) const {
    std::vector<uint8_t> bytes(kStateBlocks * kBlockSize);
    for (uint16_t block = 0; block < kStateBlocks; ++block) {
      StoreLittleEndian<uint32_t>(bytes.data() + block * kBlockSize, Version);
    }
    StoreLittleEndian<uint32_t>(bytes.data() + 4, static_cast<uint32_t>(Files.size()));
    uint8_t* entry = bytes.data() + 8;
    for (const TFile& file : Files) {
      StoreLittleEndian<uint64_t>(entry, file.First);
      StoreLittleEndian<uint16_t>(entry + 8, file.Blocks);
      StoreLittleEndian<uint32_t>(entry + 10, file.Version);
      entry += 14;
    }
    TStream stream = Hold(manager, manager.OpenStream(kStateBlocks, sfJournaled, stateBlock));
    manager.WriteStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
  }

  // Reads the state back; false when its blocks carry different versions.
  bool Read(TBlockManager& manager, uint64_t stateBlock) {
    std::vector<uint8_t> bytes(kStateBlocks * kBlockSize);
    TStream stream = Hold(manager, manager.OpenStream(kStateBlocks, sfJournaled, stateBlock));
    manager.ReadStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
    Version = LoadLittleEndian<uint32_t>(bytes.data());
    for (uint16_t block = 1; block < kStateBlocks; ++block) {
      if (LoadLittleEndian<uint32_t>(bytes.data() + block * kBlockSize) != Version) return false;
    }
    Files.resize(LoadLittleEndian<uint32_t>(bytes.data() + 4));
    const uint8_t* entry = bytes.data() + 8;
    for (TFile& file : Files) {
      file = {LoadLittleEndian<uint64_t>(entry), LoadLittleEndian<uint16_t>(entry + 8),
              LoadLittleEndian<uint32_t>(entry + 10)};
      entry += 14;
    }
    return true;
  }
};

// Formats a container and gives it its metadata stream, version 0 with no files.
std::vector<uint8_t> PreparedImage(uint64_t& stateBlock) {
  TMemoryContainer container(kBlocks * kBlockSize);
  TTestVolume volume(container);
  volume.Format();
  TBlockManager& manager = volume.Manager();
  manager.BeginTransaction();
  TStream state = Hold(manager, manager.AllocStream(TState::kStateBlocks, sfJournaled));
  TState{}.Write(manager, state->FirstBlock);
  manager.Commit();
  stateBlock = state->FirstBlock;
  volume.Unmount();
  return container.Image();
}

// Mounts the image a cut left and checks it through and through; returns the version found.
uint32_t CheckCut(const std::vector<uint8_t>& image, uint64_t stateBlock, const std::string& where) {
  TMemoryContainer container(image);
  TTestVolume volume(container);
  volume.Mount();
  TBlockManager& manager = volume.Manager();
  TState state;
  EXPECT_TRUE(state.Read(manager, stateBlock)) << where << ": the metadata mixes two versions";

  // Exactly the blocks of the layout, the metadata and the listed files are in use.
  std::vector<bool> used(kBlocks, false);
  const uint64_t layout = manager.Superblock().JournalStart() + manager.Superblock().JournalBlocks();
  std::fill(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(layout), true);
  for (uint16_t i = 0; i < TState::kStateBlocks; ++i) used[stateBlock + i] = true;
  for (const TState::TFile& file : state.Files) {
    for (uint16_t i = 0; i < file.Blocks; ++i) {
      EXPECT_FALSE(used[file.First + i]) << where << ": block " << file.First + i << " is used twice";
      used[file.First + i] = true;
    }
    TStream stream = Hold(manager, manager.OpenStream(file.Blocks, 0, file.First));
    std::vector<uint8_t> data(size_t{file.Blocks} * kBlockSize);
    manager.ReadStream(stream.get(), data.data(), static_cast<uint32_t>(data.size()), 1);
    EXPECT_TRUE(data == DataOf(file.Version, file.Blocks))
        << where << ": the file of version " << file.Version << " does not hold its data";
  }
  TBlockBitmap& bitmap = *manager.GetBlockBitmap();
  uint64_t inUse = 0;
  for (uint64_t block = 0; block < kBlocks; ++block) {
    EXPECT_EQ(bitmap.TestBit(block), used[block]) << where << ": bit of block " << block;
    inUse += used[block];
  }
  EXPECT_EQ(manager.Superblock().FreeBlocks(), kBlocks - inUse) << where;
  volume.Unmount();
  return state.Version;
}

// Runs the workload over the recording container: each transaction v writes a new file of
// version v, frees the file of version v - 2 and records both in the metadata.
void RunWorkload(TRecordingContainer& container, uint64_t stateBlock, const TBlockManagerSettings& settings,
                 uint32_t transactions) {
  TTestVolume volume(container, settings);
  volume.Mount();
  TBlockManager& manager = volume.Manager();
  container.StartRecording();
  TState state;
  for (uint32_t version = 1; version <= transactions; ++version) {
    manager.BeginTransaction();
    const uint16_t blocks = static_cast<uint16_t>(version % 4 + 1);
    TStream file = Hold(manager, manager.AllocStream(blocks, 0));
    const std::vector<uint8_t> data = DataOf(version, file->BlockCount);
    manager.WriteStream(file.get(), data.data(), static_cast<uint32_t>(data.size()), 1);
    state.Files.push_back({file->FirstBlock, file->BlockCount, version});
    if (state.Files.size() > 2) {
      TStream old = Hold(manager, manager.OpenStream(state.Files.front().Blocks, 0, state.Files.front().First));
      manager.FreeStream(old.get());
      state.Files.erase(state.Files.begin());
    }
    state.Version = version;
    state.Write(manager, stateBlock);
    manager.Commit();
  }
  volume.Unmount();
}

void CheckEveryCut(const TRecordingContainer& container, uint64_t stateBlock, uint32_t finalVersion) {
  uint32_t previous = 0;
  for (const TCut& cut : Testing::EveryCut(container)) {
    const std::string where = "cut after " + std::to_string(cut.Writes) + " writes + " +
                              std::to_string(cut.TornBytes) + " bytes";
    const uint32_t version = CheckCut(container.ImageAfter(cut.Writes, cut.TornBytes), stateBlock, where);
    EXPECT_GE(version, previous) << where << ": a committed state went back";
    previous = version;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(previous, finalVersion) << "after a clean unmount every transaction is there";
}

TEST(MetadataCrashTest, EveryCutLeavesACommittedStateWhenEachCommitHasItsOwnGroup) {
  uint64_t stateBlock = 0;
  TRecordingContainer container(PreparedImage(stateBlock));
  RunWorkload(container, stateBlock, Testing::FastSettings(), 12);
  CheckEveryCut(container, stateBlock, 12);
}

TEST(MetadataCrashTest, EveryCutLeavesACommittedStateWhenGroupsHoldSeveralCommits) {
  TBlockManagerSettings settings = Testing::FastSettings();
  settings.Journal.HandOverInterval = std::chrono::hours(1);
  settings.Journal.GroupBlockLimit = 12;
  uint64_t stateBlock = 0;
  TRecordingContainer container(PreparedImage(stateBlock));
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
  volume.Abandon();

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
    EXPECT_TRUE(version == previous || version == 11)
        << "cut after " << cut.Writes << " writes + " << cut.TornBytes << " bytes: version " << version;
    previous = version;
  }
  EXPECT_EQ(previous, 11);
}

}  // namespace
}  // namespace EFS
