#pragma once
// Block encryption computed straight with Botan, apart from the engine's crypto module: a known
// master key handed to a module the way a mount hands it (wrapped under a passphrase), and the
// decryption of a raw container block with it, to check what really lies on the disk.
#include <botan/cipher_mode.h>
#include <botan/hash.h>
#include <botan/mac.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/bcrypto_module.h"

namespace EFS::Testing {

inline std::vector<uint8_t> KnownMasterKey() {
  std::vector<uint8_t> key(32);
  for (size_t i = 0; i < key.size(); ++i) key[i] = static_cast<uint8_t>(0xA0 + i);
  return key;
}

inline std::vector<uint8_t> RunCipher(Botan::Cipher_Dir direction, const uint8_t* key, const uint8_t* iv,
                                      std::vector<uint8_t> data) {
  auto mode = Botan::Cipher_Mode::create_or_throw("AES-256/CBC/CTS", direction);
  mode->set_key(key, 32);
  mode->start(iv, 16);
  Botan::secure_vector<uint8_t> buffer(data.begin(), data.end());
  mode->finish(buffer);
  return {buffer.begin(), buffer.end()};
}

// The master key wrapped under the passphrase: key = SHA-256 of the passphrase, IV = the first
// 16 bytes of SHA-256 of its first half.
inline std::vector<uint8_t> WrapMasterKey(const std::string& passphrase, const std::vector<uint8_t>& masterKey) {
  auto sha = Botan::HashFunction::create_or_throw("SHA-256");
  const auto key = sha->process(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size());
  const auto iv = sha->process(reinterpret_cast<const uint8_t*>(passphrase.data()), passphrase.size() / 2);
  return RunCipher(Botan::ENCRYPTION, key.data(), iv.data(), masterKey);
}

inline void UseMasterKey(TBCryptoModule& module, const std::vector<uint8_t>& masterKey) {
  const std::string passphrase = "scheduler test passphrase";
  module.SetPassphrase(reinterpret_cast<const uint8_t*>(passphrase.data()), static_cast<uint16_t>(passphrase.size()));
  const auto wrapped = WrapMasterKey(passphrase, masterKey);
  module.SetWrappedKey(wrapped.data(), static_cast<uint16_t>(wrapped.size()));
}

// The plain data of a raw block: IV = the first 16 bytes of HMAC-SHA-256 (master key) over the
// block number as 8 bytes, little-endian.
inline std::vector<uint8_t> DecryptRawBlock(const std::vector<uint8_t>& masterKey, uint64_t number,
                                            const std::vector<uint8_t>& raw) {
  auto mac = Botan::MessageAuthenticationCode::create_or_throw("HMAC(SHA-256)");
  mac->set_key(masterKey.data(), masterKey.size());
  uint8_t littleEndian[8];
  for (int i = 0; i < 8; ++i) littleEndian[i] = static_cast<uint8_t>(number >> (8 * i));
  const auto iv = mac->process(littleEndian, sizeof littleEndian);
  return RunCipher(Botan::DECRYPTION, masterKey.data(), iv.data(), raw);
}

}  // namespace EFS::Testing
