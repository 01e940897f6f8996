#pragma once
// The key material of one file system and all of its cryptography: per-block encryption
// for the I/O scheduler, the random master key, and its wrapping under the passphrase.
#include <cstdint>
#include <memory>
#include <span>

#include "engine/efexception.h"

namespace EFS {

class TBlock;

class ICryptoModule {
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
  // Each source's ciphertext under its own number, one after another in target, the blocks'
  // size apart; a source that is ciphertext already is copied.
  virtual void EncryptBlocksTo(std::span<const TBlock* const> sources, uint8_t* target) = 0;
  virtual void DecryptBlock(TBlock& block) = 0;
  virtual void DecryptBlockFrom(const TBlock& source, TBlock& target) = 0;

 protected:
  // The owner destroys the concrete module.
  ~ICryptoModule() = default;
};

}  // namespace EFS
