/*
 * Drives a block manager through formatting, mounting and unmounting over a container the caller
 * owns, and reads or replaces single encrypted blocks beside it. Format and Mount both begin with
 * Attach, which drops the previous manager and crypto module, so one volume can be mounted again
 * and again. Manager and Crypto may be used once either has run.
 */
#include "test_volume.h"

#include <cstring>

#include "engine/block.h"
#include "engine/superblock.h"
#include "engine/superblock_format.h"

namespace EFS::Testing {

TBlockManagerSettings FastSettings() {
  TBlockManagerSettings settings;
  settings.StartPause = std::chrono::milliseconds(0);
  settings.Journal.HandOverInterval = std::chrono::milliseconds(0);
  settings.Journal.WriterWait = std::chrono::milliseconds(50);
  return settings;
}

TTestVolume::TTestVolume(IContainer& container, const TBlockManagerSettings& settings, std::string_view passphrase)
    : container_(container), settings_(settings), passphrase_(passphrase) {}

TTestVolume::~TTestVolume() { Abandon(); }

// The manager goes first because it holds a plain pointer to the crypto module. Calling this with
// nothing attached does nothing.
void TTestVolume::Abandon() {
  manager_.reset();
  crypto_.reset();
}

void TTestVolume::Attach() {
  Abandon();
  crypto_ = std::make_unique<TBCryptoModule>();
  crypto_->SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase_.data()),
                         static_cast<uint16_t>(passphrase_.size()));
  manager_ = std::make_unique<TBlockManager>(nullptr, settings_);
}

void TTestVolume::Format() {
  Attach();
  crypto_->GenerateMasterKey(SuperblockFormat::kWrappedKeySize);
  // Rounds down, so a partial block at the container's end stays outside the file system.
  const uint64_t blocks = static_cast<uint64_t>(container_.GetSize()) / SuperblockFormat::kBlockSize;
  manager_->InitSuperblock(SuperblockFormat::kBlockSize, blocks, *crypto_);
  manager_->CreateBitmaps();
  manager_->BeginTransaction();
  manager_->AllocateLayout();
  manager_->SetContainer(&container_);
  manager_->SetCryptoModule(crypto_.get());
  manager_->StartThreads();
  // Set before the superblock is written, so a volume abandoned after Format is found marked as
  // mounted.
  manager_->Superblock().SetMounted(true);
  manager_->WriteSuperblock();
  manager_->FlushBitmaps();
  manager_->Commit();
}

TMountResult TTestVolume::Mount() {
  Attach();
  manager_->SetContainer(&container_);
  manager_->SetCryptoModule(crypto_.get());
  manager_->StartThreads();
  try {
    manager_->ReadSuperblock();
  } catch (const EFIntegrityException&) {
    manager_->ReadBackupSuperblock();
  }
  manager_->CreateBitmaps();
  manager_->LoadBitmaps();
  TMountResult result;
  try {
    result.Replayed = manager_->Recover();
  } catch (const TBlockManager::RecoverFail&) {
    // Replayed keeps its false here, so the mount goes on with the bitmaps loaded before the
    // attempt.
    result.RecoverFailed = true;
  }
  // The replay may have changed bitmap blocks in the container, which makes the copies loaded
  // above stale.
  if (result.Replayed) manager_->LoadBitmaps();
  // Must follow Recover: marking the volume earlier would make a cleanly unmounted one look as if
  // it had been left mounted.
  manager_->Superblock().SetMounted(true);
  manager_->WriteSuperblock();
  return result;
}

void TTestVolume::Unmount() { manager_->Unmount(); }

std::vector<uint8_t> FormattedImage(uint64_t blocks, const TBlockManagerSettings& settings) {
  TMemoryContainer container(blocks * SuperblockFormat::kBlockSize);
  TTestVolume volume(container, settings);
  volume.Format();
  volume.Unmount();
  return container.Image();
}

namespace {

// Takes the wrapped key from the superblock as stored in the container at this moment, so that
// block must be intact even when another block is wanted.
std::unique_ptr<TBCryptoModule> CryptoOf(const TMemoryContainer& container, std::string_view passphrase) {
  auto crypto = std::make_unique<TBCryptoModule>();
  crypto->SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase.data()), static_cast<uint16_t>(passphrase.size()));
  TSuperblock superblock;
  TWrappedKey key{};
  superblock.Load(container.RawBlock(SuperblockFormat::kSuperblockBlock), key);
  crypto->SetWrappedKey(key.data(), static_cast<uint16_t>(key.size()));
  return crypto;
}

}  // namespace

std::vector<uint8_t> DecryptedBlock(const TMemoryContainer& container, uint64_t number, std::string_view passphrase) {
  const std::vector<uint8_t> raw = container.RawBlock(number);
  TBlock block(static_cast<uint16_t>(raw.size()), number);
  std::memcpy(block.Buffer(), raw.data(), raw.size());
  // The buffer was filled with stored bytes by hand, so the block has to be flagged as encrypted
  // before it is decrypted.
  block.SetFlags(bfEncrypted);
  CryptoOf(container, passphrase)->DecryptBlock(block);
  return std::vector<uint8_t>(block.Buffer(), block.Buffer() + block.Size());
}

// The plain data must be exactly one block long, because its size also gives the offset: block 3
// with 4096 bytes goes to byte 12288.
void StoreEncrypted(TMemoryContainer& container, uint64_t number, const std::vector<uint8_t>& plain,
                    std::string_view passphrase) {
  TBlock block(static_cast<uint16_t>(plain.size()), number);
  std::memcpy(block.Buffer(), plain.data(), plain.size());
  CryptoOf(container, passphrase)->EncryptBlock(block);
  container.OverwriteRaw(number * plain.size(), std::vector<uint8_t>(block.Buffer(), block.Buffer() + block.Size()));
}

}  // namespace EFS::Testing
