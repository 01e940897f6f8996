#pragma once
// The cipher of one master key over container blocks: keyed once, then run with a fresh IV
// per block. Used only by the crypto module, on the scheduler thread.
#include <botan/block_cipher.h>
#include <botan/cipher_mode.h>
#include <botan/mac.h>
#include <botan/secmem.h>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace EFS {

class TBlockCipher {
 public:
  // Raises the library's error for a key the cipher cannot take.
  explicit TBlockCipher(const Botan::secure_vector<uint8_t>& masterKey);
  TBlockCipher(const TBlockCipher&) = delete;
  TBlockCipher& operator=(const TBlockCipher&) = delete;

  // In place; the result has the input's length.
  void Encrypt(uint64_t blockNumber, uint8_t* data, size_t size);
  void Decrypt(uint64_t blockNumber, uint8_t* data, size_t size);
  // The same from source into a target that does not overlap it.
  void DecryptTo(uint64_t blockNumber, const uint8_t* source, uint8_t* target, size_t size);
  // Encrypts count blocks of one size, each under its own number, from their sources into
  // targets that overlap none of them; the same ciphertexts as Encrypt, faster.
  void EncryptManyTo(const uint64_t* blockNumbers, const uint8_t* const* sources, uint8_t* const* targets, size_t count,
                     size_t size);

 private:
  void Run(Botan::Cipher_Mode& mode, uint64_t blockNumber, uint8_t* data, size_t size);
  // Runs the started mode over the last bytes of a block, the stolen tail, which the mode
  // needs in a buffer of the library's own.
  void FinishTail(Botan::Cipher_Mode& mode, const uint8_t* source, uint8_t* target, size_t bytes);
  void EncryptLanes(const uint64_t* blockNumbers, const uint8_t* const* sources, uint8_t* const* targets, size_t lanes,
                    size_t size);
  void DeriveIv(uint64_t blockNumber, uint8_t* iv);

  std::unique_ptr<Botan::Cipher_Mode> encryption_;
  std::unique_ptr<Botan::Cipher_Mode> decryption_;
  // The bare cipher under both modes, for running many cipher blocks in one call.
  std::unique_ptr<Botan::BlockCipher> blockCipher_;
  std::unique_ptr<Botan::MessageAuthenticationCode> ivMac_;
  // The last bytes of a block, which ciphertext stealing needs in a buffer of the library's own.
  Botan::secure_vector<uint8_t> tail_;
};

}  // namespace EFS
