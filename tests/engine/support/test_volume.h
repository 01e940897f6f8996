#pragma once
// A block manager over a container, formatted and mounted in the order the file system does it
// (without inodes and folders), with the short waits tests use. Later layers' crash tests use it
// with the recording container to remount images cut at any write.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/bcrypto_module.h"
#include "engine/block_manager.h"
#include "engine/container.h"
#include "memory_container.h"

namespace EFS::Testing {

// No pause after the threads start; every commit hands its group to the writer at once.
TBlockManagerSettings FastSettings();

struct TMountResult {
  bool Replayed = false;       // the journal was replayed
  bool RecoverFailed = false;  // the journal could not be read; the mount went on without it
};

class TTestVolume {
 public:
  static constexpr std::string_view kPassphrase = "volume passphrase";

  explicit TTestVolume(IContainer& container, const TBlockManagerSettings& settings = FastSettings(),
                       std::string_view passphrase = kPassphrase);
  // Abandons a block manager that was not unmounted, as the end of the process would.
  ~TTestVolume();
  TTestVolume(const TTestVolume&) = delete;
  TTestVolume& operator=(const TTestVolume&) = delete;

  // A new file system over the whole container, left mounted.
  void Format();
  // Reads the superblock (block 1 when block 0 fails its checks), loads the bitmaps, replays
  // the journal when the file system was left mounted, and marks it mounted.
  TMountResult Mount();
  void Unmount();
  // Drops the block manager without unmounting: whatever it has not written stays unwritten.
  void Abandon();

  TBlockManager& Manager() { return *manager_; }
  ICryptoModule& Crypto() { return *crypto_; }

 private:
  void Attach();

  IContainer& container_;
  TBlockManagerSettings settings_;
  std::string passphrase_;
  std::unique_ptr<TBCryptoModule> crypto_;
  std::unique_ptr<TBlockManager> manager_;
};

// The image of a container of that many blocks, formatted and cleanly unmounted.
std::vector<uint8_t> FormattedImage(uint64_t blocks, const TBlockManagerSettings& settings = FastSettings());

// A block of the container as plain data, and a plain block stored encrypted, under the master
// key that block 0 holds wrapped under the passphrase. Each call has its own crypto module, so
// it may run beside a mounted block manager.
std::vector<uint8_t> DecryptedBlock(const TMemoryContainer& container, uint64_t number,
                                    std::string_view passphrase = TTestVolume::kPassphrase);
void StoreEncrypted(TMemoryContainer& container, uint64_t number, const std::vector<uint8_t>& plain,
                    std::string_view passphrase = TTestVolume::kPassphrase);

}  // namespace EFS::Testing
