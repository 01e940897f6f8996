#pragma once
// Tools of the inode tests: an inode manager over a test volume in a container file on disk,
// formatted as the file system formats it and able to mount again from what the file holds;
// and extents for records that are written and read but never freed.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/block_bitmap.h"
#include "engine/block_manager.h"
#include "engine/container_tools.h"
#include "engine/inode_manager.h"
#include "engine/winfile_container.h"
#include "test_volume.h"

namespace EFS::Testing {

// Extents that name blocks beyond any test container.
inline stream_list_t FakeExtents(size_t count, uint8_t flags = 0) {
  stream_list_t extents(count);
  for (size_t i = 0; i < count; ++i) {
    extents[i].FirstBlock = 1'000'000 + i * 11;
    extents[i].BlockCount = static_cast<uint16_t>(i % 9 + 1);
    extents[i].Flags = flags;
  }
  return extents;
}

class TFormattedVolume {
 public:
  explicit TFormattedVolume(uint64_t blocks = 4096) : file_(blocks), volume_(container_) {
    container_.Mount(IContainer::kModeReadWrite, file_.WidePath());
    volume_.Format();
    AttachInodes();
  }

  ~TFormattedVolume() {
    volume_.Unmount();
    inodes_.reset();
    container_.Close();
  }

  TFormattedVolume(const TFormattedVolume&) = delete;
  TFormattedVolume& operator=(const TFormattedVolume&) = delete;

  TBlockManager& Blocks() { return volume_.Manager(); }
  TInodeManager& Inodes() { return *inodes_; }
  uint64_t FreeBlocks() { return Blocks().Superblock().FreeBlocks(); }
  bool BlockUsed(uint64_t number) { return Blocks().GetBlockBitmap()->TestBit(number); }
  bool InodeBitSet(uint64_t number) { return Blocks().GetInodeBitmap()->TestBit(number); }

  // Runs the work in one transaction: committed when it returns, rolled back when it throws.
  template <typename Work>
  void Transaction(Work&& work) {
    Blocks().BeginTransaction();
    try {
      work();
    } catch (...) {
      Blocks().Rollback();
      throw;
    }
    Blocks().Commit();
  }

  // A clean unmount, then a mount from what the container file holds.
  void Remount() {
    volume_.Unmount();
    inodes_.reset();
    const TMountResult mounted = volume_.Mount();
    EXPECT_FALSE(mounted.Replayed) << "a clean unmount leaves nothing to replay";
    AttachInodes();
  }

  // The bytes of a journaled block as the file system sees them.
  std::vector<uint8_t> ReadBlock(uint64_t number) {
    std::vector<uint8_t> bytes(4096);
    TDataStream* stream = Blocks().OpenStream(1, sfJournaled, number);
    Blocks().ReadStream(stream, bytes.data(), 4096, 1);
    Blocks().CloseStream(stream);
    return bytes;
  }

 private:
  void AttachInodes() {
    inodes_ = std::make_unique<TInodeManager>(&Blocks());
    inodes_->SetInodeBitmap(Blocks().GetInodeBitmap());
  }

  TTempContainerFile file_;
  TWinfileContainer container_;
  TTestVolume volume_;
  std::unique_ptr<TInodeManager> inodes_;
};

}  // namespace EFS::Testing
