// Power cuts at every write while an inode grows past its record (index block and ExtentBlocks
// allocated) and shrinks back (all of them freed): the next mount finds the inode as one of its
// committed versions, and its extension blocks marked used exactly when that version has them.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "crash_cuts.h"
#include "engine/block_bitmap.h"
#include "engine/block_manager.h"
#include "engine/efilesystem.h"
#include "engine/inode_manager.h"
#include "engine/inode_test_support.h"
#include "memory_container.h"
#include "recording_container.h"
#include "test_volume.h"

namespace EFS {
namespace {

using Testing::FakeExtents;
using Testing::TCut;
using Testing::TMemoryContainer;
using Testing::TRecordingContainer;
using Testing::TTestVolume;

constexpr uint64_t kBlocks = 2048;
// The extent counts of the inode's committed versions, in order.
const size_t kVersions[] = {200, 601, 150};

// An inode manager over a mounted volume; destroyed before the volume's block manager.
struct TMountedInodes {
  explicit TMountedInodes(IContainer& container) : volume(container) {
    volume.Mount();
    inodes = std::make_unique<TInodeManager>(&volume.Manager());
    inodes->SetInodeBitmap(volume.Manager().GetInodeBitmap());
  }
  ~TMountedInodes() { inodes.reset(); }

  void Commit(TInode* inode, size_t extents) {
    volume.Manager().BeginTransaction();
    inode->ChangeExtents() = FakeExtents(extents);
    inodes->WriteInode(inode);
    volume.Manager().Commit();
  }

  TTestVolume volume;
  std::unique_ptr<TInodeManager> inodes;
};

TEST(InodeCrashTest, EveryCutLeavesACommittedVersionOfTheInodeAndItsExtentBlocks) {
  TMemoryContainer prepared(Testing::FormattedImage(kBlocks));
  uint64_t number = 0;
  {
    TMountedInodes mounted(prepared);
    mounted.volume.Manager().BeginTransaction();
    number = mounted.inodes->CreateInode(nullptr, eaFile)->Number();
    mounted.volume.Manager().Commit();
    mounted.Commit(mounted.inodes->GetInode(number), kVersions[0]);
    mounted.volume.Unmount();
  }

  TRecordingContainer container(prepared.Image());
  std::vector<uint64_t> extensionBlocks;
  {
    TMountedInodes mounted(container);
    container.StartRecording();
    TInode* inode = mounted.inodes->GetInode(number);
    mounted.Commit(inode, kVersions[1]);
    extensionBlocks = inode->ExtensionBlocks();
    extensionBlocks.push_back(inode->IndexBlock());
    mounted.Commit(inode, kVersions[2]);
    mounted.volume.Unmount();
  }
  ASSERT_EQ(extensionBlocks.size(), 3u);

  size_t previous = 0;
  std::set<size_t> seen;
  for (const TCut& cut : Testing::EveryCut(container)) {
    SCOPED_TRACE("cut after " + std::to_string(cut.Writes) + " writes + " + std::to_string(cut.TornBytes) + " bytes");
    TMemoryContainer image(container.ImageAfter(cut.Writes, cut.TornBytes));
    TMountedInodes mounted(image);
    const TInode* inode = mounted.inodes->GetInode(number);
    size_t version = 0;
    while (version < std::size(kVersions) && kVersions[version] != inode->ExtentCount()) ++version;
    ASSERT_LT(version, std::size(kVersions)) << inode->ExtentCount() << " extents is no committed version";
    EXPECT_GE(version, previous) << "a committed version went back";
    previous = version;
    seen.insert(version);

    const stream_list_t expected = FakeExtents(kVersions[version]);
    for (size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(inode->Extents()[i].FirstBlock, expected[i].FirstBlock) << "extent " << i;
      ASSERT_EQ(inode->Extents()[i].BlockCount, expected[i].BlockCount) << "extent " << i;
    }
    const bool hasExtensionBlocks = kVersions[version] > 200;
    for (uint64_t block : extensionBlocks)
      EXPECT_EQ(mounted.volume.Manager().GetBlockBitmap()->TestBit(block), hasExtensionBlocks) << "block " << block;
    if (::testing::Test::HasFailure()) return;
  }
  EXPECT_EQ(previous, std::size(kVersions) - 1) << "after a clean unmount the last version is there";
  EXPECT_EQ(seen.size(), std::size(kVersions)) << "some cut shows each version";
}

}  // namespace
}  // namespace EFS
