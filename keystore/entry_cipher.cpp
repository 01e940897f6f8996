/*
 * Derives a key and an IV from the passphrase with two different hashes, keys a cipher with them
 * and runs the whole entry through it in a single finish call. Both directions set up the cipher
 * in EntryMode, so an entry opens only with the passphrase bytes that sealed it.
 */
#include "keystore/entry_cipher.h"

#include <botan/cipher_mode.h>
#include <botan/hash.h>

#include "keystore/key_file_format.h"

namespace KeyFile {

namespace {

SecureBytes Hash(const char* algorithm, std::span<const uint8_t> bytes) {
  auto hash = Botan::HashFunction::create_or_throw(algorithm);
  hash->update(bytes.data(), bytes.size());
  return hash->final();
}

std::unique_ptr<Botan::Cipher_Mode> EntryMode(Botan::Cipher_Dir direction, std::span<const uint8_t> passphrase) {
  auto mode = Botan::Cipher_Mode::create_or_throw(kEntryCipher, direction);
  mode->set_key(EntryKey(passphrase));
  mode->start(EntryIV(passphrase));
  return mode;
}

}  // namespace

SecureBytes EntryKey(std::span<const uint8_t> passphrase) { return Hash(kKeyHash, passphrase); }

SecureBytes EntryIV(std::span<const uint8_t> passphrase) {
  SecureBytes iv = Hash(kIvHash, passphrase);
  // The hash gives 20 bytes; the first 16 stay, because CBC takes an IV of exactly one AES block.
  iv.resize(kIvLength);
  return iv;
}

SecureBytes EncryptEntry(std::span<const uint8_t> plaintext, std::span<const uint8_t> passphrase) {
  SecureBytes bytes(plaintext.begin(), plaintext.end());
  EntryMode(Botan::ENCRYPTION, passphrase)->finish(bytes);
  return bytes;
}

std::optional<SecureBytes> DecryptEntry(std::span<const uint8_t> ciphertext, std::span<const uint8_t> passphrase) {
  auto mode = EntryMode(Botan::DECRYPTION, passphrase);
  // Ciphertext stealing needs more than one block: 16 bytes return nothing here, 17 go on to
  // finish.
  if (ciphertext.size() < mode->minimum_final_size()) return std::nullopt;
  SecureBytes bytes(ciphertext.begin(), ciphertext.end());
  mode->finish(bytes);
  return bytes;
}

}  // namespace KeyFile
