#pragma once
// The key material of one file system and all of its cryptography: per-block encryption
// for the I/O scheduler, the random master key, and its wrapping under the passphrase.
#include <cstdint>
#include <memory>
#include <span>

#include "engine/efexception.h"

namespace EFS {

class TBlock;

// The block operations of one master key, for one thread at a time.
class IBlockCrypto {
 public:
  virtual ~IBlockCrypto() = default;
  // Each source's ciphertext under its own number, one after another in target, the blocks'
  // size apart; a source that is ciphertext already is copied.
  virtual void EncryptBlocksTo(std::span<const TBlock* const> sources, uint8_t* target) = 0;
  // The plain text of the source's buffer into the target's, under the target's number.
  virtual void DecryptBlockFrom(const TBlock& source, TBlock& target) = 0;
};

class ICryptoModule : public IBlockCrypto {
 public:
  class Err : public EFException {
   public:
    using EFException::EFException;
  };

  virtual void FillRandom(uint8_t* buffer, uint16_t length) = 0;
  virtual void GenerateMasterKey(uint16_t length) = 0;
  // The master key encrypted under the passphrase; valid until the next call.
  virtual const uint8_t* GetWrappedKey() = 0;
  virtual void SetWrappedKey(const uint8_t* data, uint16_t length) = 0;
  virtual uint32_t GetKeySize() = 0;
  virtual void SetPassphrase(const uint8_t* data, uint16_t length) = 0;
  virtual void EncryptBlock(TBlock& block) = 0;
  virtual void EncryptBlockTo(const TBlock& source, TBlock& target) = 0;
  virtual void DecryptBlock(TBlock& block) = 0;
  // Block operations under the current master key for another thread, independent of this
  // module's own; null where the module offers none (its block operations then stay on the
  // scheduler thread). Raises Err while no master key exists.
  virtual std::unique_ptr<IBlockCrypto> NewBlockCrypto() { return nullptr; }
  // Changes whenever the master key does: block operations made before then are stale.
  virtual uint64_t KeyVersion() const { return 0; }

 protected:
  // The owner destroys the concrete module.
  ~ICryptoModule() override = default;
};

}  // namespace EFS
