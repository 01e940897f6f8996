#pragma once
// One entry of the key file: its plaintext pairs, sealed under a passphrase, and opened again
// for a user name and passphrase.
#include <optional>
#include <span>

#include "keystore/keyacl.h"
#include "keystore/secure_bytes.h"
#include "keystore/string_list.h"

namespace KeyFile {

// The Admin entry: user name, the four passphrases, hardware and software key, sealed under the
// Admin passphrase.
SecureBytes SealAdminEntry(const TKeyACL& acl, const SecureBytes& hardwareKey, const SecureBytes& softwareKey);

// A Public, Private or Shred entry: user name, hardware and software key.
SecureBytes SealLevelEntry(const SecureBytes& username, const SecureBytes& hardwareKey, const SecureBytes& softwareKey,
                           const SecureBytes& passphrase);

// The entry's pairs when the passphrase opens it and its "username" is exactly the given one;
// nothing otherwise, also for an entry too short or too damaged to read.
std::optional<Xdr::TStringList> OpenEntry(std::span<const uint8_t> ciphertext, const SecureBytes& username,
                                          const SecureBytes& passphrase);

}  // namespace KeyFile
