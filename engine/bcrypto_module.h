#pragma once
// The crypto module over Botan: AES-256/CBC/CTS blocks with an IV per block number, a random
// master key, and that key wrapped under the passphrase. The library stays behind this header.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/crypto_module.h"

namespace EFS {

class TBlockCipher;

class TBCryptoModule final : public ICryptoModule {
 public:
  TBCryptoModule();
  ~TBCryptoModule();
  TBCryptoModule(const TBCryptoModule&) = delete;
  TBCryptoModule& operator=(const TBCryptoModule&) = delete;

  void FillRandom(uint8_t* buffer, uint16_t length) override;
  void GenerateMasterKey(uint16_t length) override;
  const uint8_t* GetWrappedKey() override;
  // Raises EFIntegrityException for a wrapped key that cannot be a master key; the current
  // master key then stays as it was.
  void SetWrappedKey(const uint8_t* data, uint16_t length) override;
  uint32_t GetKeySize() override;
  void SetPassphrase(const uint8_t* data, uint16_t length) override;
  // Block operations raise ICryptoModule::Err while no master key exists.
  void EncryptBlock(TBlock& block) override;
  void EncryptBlockTo(const TBlock& source, TBlock& target) override;
  void EncryptBlocksTo(std::span<const TBlock* const> sources, uint8_t* target) override;
  void DecryptBlock(TBlock& block) override;
  // The plain text of the source's buffer into the target's, under the target's number.
  void DecryptBlockFrom(const TBlock& source, TBlock& target) override;
  std::unique_ptr<IBlockCrypto> NewBlockCrypto() override;
  uint64_t KeyVersion() const override { return keyVersion_.load(std::memory_order_acquire); }

 private:
  struct TKeyMaterial;

  void CheckPassphrase() const;
  void UseMasterKey(const uint8_t* key, size_t length);
  TBlockCipher& KeyedCipher();

  std::unique_ptr<TKeyMaterial> keys_;
  // Keyed once per master key and only touched by block operations.
  std::unique_ptr<TBlockCipher> blockCipher_;
  std::atomic<uint64_t> keyVersion_{0};
};

}  // namespace EFS
