/*
 * Commits numbered states of metadata and file data through a block manager, and checks that a
 * volume holds one such state in full. PreparedImage lays down version 0, each Step commits the
 * next version, and Check reads a mounted volume with nothing to go by but the metadata's first
 * block. That works because file contents follow from the version alone, so DataOf serves both the
 * writing and the checking side.
 */
#include "metadata_workload.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/little_endian.h"
#include "memory_container.h"
#include "test_volume.h"

namespace EFS::Testing {

namespace {

constexpr uint32_t kBlockSize = 4096;
constexpr size_t kFileEntrySize = 14;

using TStream = std::unique_ptr<TDataStream, std::function<void(TDataStream*)>>;

// The returned stream closes itself through the manager it came from, on exceptions too, so it
// must go out of scope while that manager still exists.
TStream Hold(TBlockManager& manager, TDataStream* stream) {
  return TStream(stream, [&manager](TDataStream* held) { manager.CloseStream(held); });
}

}  // namespace

std::vector<uint8_t> TMetadataWorkload::PreparedImage(uint64_t blocks, uint64_t& stateBlock) {
  TMemoryContainer container(blocks * kBlockSize);
  TTestVolume volume(container);
  volume.Format();
  TBlockManager& manager = volume.Manager();
  manager.BeginTransaction();
  TStream state = Hold(manager, manager.AllocStream(kStateBlocks, sfJournaled));
  WriteState(manager, state->FirstBlock, 0, {});
  manager.Commit();
  stateBlock = state->FirstBlock;
  volume.Unmount();
  return container.Image();
}

std::vector<uint8_t> TMetadataWorkload::DataOf(uint32_t version, uint16_t blocks) {
  std::vector<uint8_t> data(size_t{blocks} * kBlockSize);
  // Each byte depends on the version and on its position, modulo 256: byte 14 of version 2 is 2 *
  // 31 + 14 / 7 = 64. Data left from the version before is 31 off at every byte, and blocks
  // swapped within a file differ too.
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(version * 31 + i / 7);
  return data;
}

// Must run inside an open transaction, which the caller commits. Block 0 holds the version at byte
// 0, the file count at byte 4 and 14-byte entries from byte 8: first block (8 bytes), block count
// (2), version (4). Check reads the same layout, so change both together.
void TMetadataWorkload::WriteState(TBlockManager& manager, uint64_t stateBlock, uint32_t version,
                                   const std::vector<TFile>& files) {
  std::vector<uint8_t> bytes(kStateBlocks * kBlockSize);
  for (uint16_t block = 0; block < kStateBlocks; ++block) {
    // The version is repeated in every block so that a state written in part shows up as differing
    // numbers.
    StoreLittleEndian<uint32_t>(bytes.data() + block * kBlockSize, version);
  }
  StoreLittleEndian<uint32_t>(bytes.data() + 4, static_cast<uint32_t>(files.size()));
  uint8_t* entry = bytes.data() + 8;
  for (const TFile& file : files) {
    StoreLittleEndian<uint64_t>(entry, file.First);
    StoreLittleEndian<uint16_t>(entry + 8, file.Blocks);
    StoreLittleEndian<uint32_t>(entry + 10, file.Version);
    entry += kFileEntrySize;
  }
  TStream stream = Hold(manager, manager.OpenStream(kStateBlocks, sfJournaled, stateBlock));
  manager.WriteStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
}

void TMetadataWorkload::Step(TBlockManager& manager) {
  const uint32_t version = version_ + 1;
  manager.BeginTransaction();
  try {
    // The length runs through 2, 3, 4, 1 blocks for versions 1 to 4. The new file is allocated
    // before the old one is freed, so it cannot land on blocks the last committed state still
    // uses.
    TStream file = Hold(manager, manager.AllocStream(static_cast<uint16_t>(version % 4 + 1), 0));
    const std::vector<uint8_t> data = DataOf(version, file->BlockCount);
    manager.WriteStream(file.get(), data.data(), static_cast<uint32_t>(data.size()), 1);
    // Changes go to a copy; files_ and version_ move on after Commit has returned, so a step that
    // throws leaves this object at the version before.
    std::vector<TFile> files = files_;
    files.push_back({file->FirstBlock, file->BlockCount, version});
    // At most two files stay: step 3 lists versions 1, 2 and 3, then frees version 1.
    if (files.size() > 2) {
      TStream old = Hold(manager, manager.OpenStream(files.front().Blocks, 0, files.front().First));
      manager.FreeStream(old.get());
      files.erase(files.begin());
    }
    WriteState(manager, stateBlock_, version, files);
    manager.Commit();
    files_ = std::move(files);
    version_ = version;
  } catch (...) {
    // The streams opened in the try block are already closed here, since unwinding destroys them
    // before the handler runs.
    manager.Rollback();
    throw;
  }
}

uint32_t TMetadataWorkload::Check(TBlockManager& manager, uint64_t stateBlock, const std::string& where) {
  std::vector<uint8_t> bytes(kStateBlocks * kBlockSize);
  {
    TStream stream = Hold(manager, manager.OpenStream(kStateBlocks, sfJournaled, stateBlock));
    manager.ReadStream(stream.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), 1);
  }
  const uint32_t version = LoadLittleEndian<uint32_t>(bytes.data());
  for (uint16_t block = 1; block < kStateBlocks; ++block) {
    EXPECT_EQ(LoadLittleEndian<uint32_t>(bytes.data() + block * kBlockSize), version)
        << where << ": the metadata mixes two versions";
  }
  // Block 0 alone supplies the file list; the expectations above do not stop the check, so a mixed
  // state is still examined further.
  std::vector<TFile> files(LoadLittleEndian<uint32_t>(bytes.data() + 4));
  const uint8_t* entry = bytes.data() + 8;
  for (TFile& file : files) {
    file = {LoadLittleEndian<uint64_t>(entry), LoadLittleEndian<uint16_t>(entry + 8),
            LoadLittleEndian<uint32_t>(entry + 10)};
    entry += kFileEntrySize;
  }

  const uint64_t total = manager.Superblock().TotalBlocks();
  // The expected bitmap, built from the layout up to the journal's end, the metadata and the
  // listed files. A file block already marked here overlaps one of those.
  std::vector<bool> used(total, false);
  const uint64_t layout = manager.Superblock().JournalStart() + manager.Superblock().JournalBlocks();
  std::fill(used.begin(), used.begin() + static_cast<std::ptrdiff_t>(layout), true);
  for (uint16_t i = 0; i < kStateBlocks; ++i) used[stateBlock + i] = true;
  for (const TFile& file : files) {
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
  for (uint64_t block = 0; block < total; ++block) {
    // Compares both ways: a set bit nobody accounts for is a leaked block, a clear bit on a used
    // block could be handed out again. At version 3 the files take 3 + 4 blocks and the metadata
    // 4, so the free count must be the total less the layout less 11.
    EXPECT_EQ(bitmap.TestBit(block), used[block]) << where << ": bit of block " << block;
    inUse += used[block];
  }
  EXPECT_EQ(manager.Superblock().FreeBlocks(), total - inUse) << where;
  return version;
}

}  // namespace EFS::Testing
