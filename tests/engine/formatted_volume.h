#pragma once
// A block manager and an inode manager over a freshly formatted container file, laid out the
// way a format lays it out, that can be unmounted and mounted again from the file.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "engine/bcrypto_module.h"
#include "engine/block_bitmap.h"
#include "engine/block_manager.h"
#include "engine/inode_manager.h"
#include "engine/container_tools.h"
#include "engine/winfile_container.h"

namespace EFS::Testing {

class TFormattedVolume {
 public:
  explicit TFormattedVolume(uint64_t blocks = 4096) : file_(blocks) {
    container_.Mount(IContainer::kModeReadWrite, file_.WidePath());
    Open();
    crypto_->GenerateMasterKey(32);
    blocks_->InitSuperblock(4096, blocks, *crypto_);
    blocks_->CreateBitmaps();
    blocks_->BeginTransaction();
    blocks_->AllocateLayout();
    Start();
    blocks_->Superblock().SetMounted(true);
    blocks_->WriteSuperblock();
    blocks_->FlushBitmaps();
    blocks_->Commit();
  }

  ~TFormattedVolume() {
    if (blocks_) Unmount();
    container_.Close();
  }

  TFormattedVolume(const TFormattedVolume&) = delete;
  TFormattedVolume& operator=(const TFormattedVolume&) = delete;

  TBlockManager& Blocks() { return *blocks_; }
  TInodeManager& Inodes() { return *inodes_; }
  uint64_t FreeBlocks() { return blocks_->Superblock().FreeBlocks(); }
  bool BlockUsed(uint64_t number) { return blocks_->GetBlockBitmap()->TestBit(number); }
  bool InodeBitSet(uint64_t number) { return blocks_->GetInodeBitmap()->TestBit(number); }

  // Runs the work in one transaction: committed when it returns, rolled back when it throws.
  template <typename Work>
  void Transaction(Work&& work) {
    blocks_->BeginTransaction();
    try {
      work();
    } catch (...) {
      blocks_->Rollback();
      throw;
    }
    blocks_->Commit();
  }

  // A clean unmount, then a mount from what the container file holds.
  void Remount() {
    Unmount();
    Open();
    blocks_->StartThreads();
    blocks_->ReadSuperblock();
    blocks_->CreateBitmaps();
    blocks_->LoadBitmaps();
    inodes_->SetInodeBitmap(blocks_->GetInodeBitmap());
    EXPECT_FALSE(blocks_->Recover()) << "a clean unmount leaves nothing to replay";
    blocks_->Superblock().SetMounted(true);
    blocks_->WriteSuperblock();
  }

  // The bytes of a journaled block as the file system sees them.
  std::vector<uint8_t> ReadBlock(uint64_t number) {
    std::vector<uint8_t> bytes(4096);
    TDataStream* stream = blocks_->OpenStream(1, sfJournaled, number);
    blocks_->ReadStream(stream, bytes.data(), 4096, 1);
    blocks_->CloseStream(stream);
    return bytes;
  }

 private:
  static TBlockManagerSettings QuickSettings() {
    TBlockManagerSettings settings;
    settings.StartPause = std::chrono::milliseconds(0);
    settings.Journal.WriterWait = std::chrono::milliseconds(20);
    return settings;
  }

  void Open() {
    static const uint8_t kPassphrase[] = "inode tests";
    crypto_ = std::make_unique<TBCryptoModule>();
    crypto_->SetPassphrase(kPassphrase, sizeof kPassphrase - 1);
    blocks_ = std::make_unique<TBlockManager>(&container_, QuickSettings());
    blocks_->SetCryptoModule(crypto_.get());
    inodes_ = std::make_unique<TInodeManager>(blocks_.get());
  }

  void Start() {
    blocks_->StartThreads();
    inodes_->SetInodeBitmap(blocks_->GetInodeBitmap());
  }

  void Unmount() {
    blocks_->Unmount();
    inodes_.reset();
    blocks_.reset();
  }

  TTempContainerFile file_;
  TWinfileContainer container_;
  std::unique_ptr<TBCryptoModule> crypto_;
  std::unique_ptr<TBlockManager> blocks_;
  std::unique_ptr<TInodeManager> inodes_;
};

}  // namespace EFS::Testing
