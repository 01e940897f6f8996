#pragma once
// Encryption of one key-file entry under its level's passphrase (layout in key_file_format.h).
#include <optional>
#include <span>

#include "keystore/secure_bytes.h"

namespace KeyFile {

SecureBytes EntryKey(std::span<const uint8_t> passphrase);
SecureBytes EntryIV(std::span<const uint8_t> passphrase);

// The ciphertext is as long as the plaintext, which must be longer than one cipher block.
SecureBytes EncryptEntry(std::span<const uint8_t> plaintext, std::span<const uint8_t> passphrase);
// Any passphrase decrypts to some bytes; nothing comes back only for a ciphertext too short for
// the cipher.
std::optional<SecureBytes> DecryptEntry(std::span<const uint8_t> ciphertext, std::span<const uint8_t> passphrase);

}  // namespace KeyFile
