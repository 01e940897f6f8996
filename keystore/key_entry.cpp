#include "keystore/key_entry.h"

#include "keystore/entry_cipher.h"
#include "keystore/key_file_format.h"
#include "keystore/xdr.h"

namespace KeyFile {

namespace {

// A pair whose value would be empty is not written.
void AddPair(Xdr::TStringList& pairs, const char* name, const SecureBytes& value) {
  if (!value.empty()) pairs.Add(name, value);
}

}  // namespace

SecureBytes SealAdminEntry(const TKeyACL& acl, const SecureBytes& hardwareKey, const SecureBytes& softwareKey) {
  Xdr::TStringList pairs;
  AddPair(pairs, kUsernamePair, acl.GetUsername());
  AddPair(pairs, kEntryNames[kAdminEntry], acl.GetAdminPassphrase());
  AddPair(pairs, kEntryNames[kPublicEntry], acl.GetPublicPassphrase());
  AddPair(pairs, kEntryNames[kPrivateEntry], acl.GetPrivatePassphrase());
  AddPair(pairs, kEntryNames[kShredEntry], acl.GetShredPassphrase());
  AddPair(pairs, kHardwarePair, hardwareKey);
  AddPair(pairs, kSoftwarePair, softwareKey);
  return EncryptEntry(Xdr::PackStrings(pairs), acl.GetAdminPassphrase());
}

SecureBytes SealLevelEntry(const SecureBytes& username, const SecureBytes& hardwareKey, const SecureBytes& softwareKey,
                           const SecureBytes& passphrase) {
  Xdr::TStringList pairs;
  AddPair(pairs, kUsernamePair, username);
  AddPair(pairs, kHardwarePair, hardwareKey);
  AddPair(pairs, kSoftwarePair, softwareKey);
  return EncryptEntry(Xdr::PackStrings(pairs), passphrase);
}

std::optional<Xdr::TStringList> OpenEntry(std::span<const uint8_t> ciphertext, const SecureBytes& username,
                                          const SecureBytes& passphrase) {
  const auto plaintext = DecryptEntry(ciphertext, passphrase);
  // Looking for the user name first spares parsing the noise a wrong passphrase decrypts to.
  if (!plaintext || !ContainsBytes(*plaintext, username)) return std::nullopt;
  Xdr::TStringList pairs;
  Xdr::UnpackStrings(*plaintext, pairs);
  // The pair must be there: a missing one must not pass for an empty user name.
  const SecureBytes* storedUsername = pairs.Find(kUsernamePair);
  if (!storedUsername || *storedUsername != username) return std::nullopt;
  return pairs;
}

}  // namespace KeyFile
