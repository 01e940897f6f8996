#pragma once
// A key file in a fresh folder of its own, with one account stored in it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "keystore/keyacl.h"
#include "keystore/keysafe.h"
#include "keystore/secure_bytes.h"
#include "keystore/string_list.h"
#include "platform/wide_string.h"

inline std::string ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string Text(const SecureBytes& bytes) { return {bytes.begin(), bytes.end()}; }

// The passphrases of the account, by entry: Admin, Public, Private, Shred.
inline const char* const kPassphrases[] = {"adminpw", "publicpw", "privatepw", "shredpw"};
inline constexpr const char* kUser = "alice";

class KeyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "keystore-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
    path_ = folder_ / "safe.tvk";
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  void Attach(TKeySafe& safe) const { safe.KeyFilePath = Platform::FromUtf8(path_.string()); }

  static TKeyACL AccountAcl(const char* user = kUser) {
    TKeyACL acl;
    acl.SetUsername(ToSecureBytes(user));
    acl.SetAdminPassphrase(ToSecureBytes(kPassphrases[0]));
    acl.SetPublicPassphrase(ToSecureBytes(kPassphrases[1]));
    acl.SetPrivatePassphrase(ToSecureBytes(kPassphrases[2]));
    acl.SetShredPassphrase(ToSecureBytes(kPassphrases[3]));
    return acl;
  }

  // The first configuration: all four entries with new random keys.
  void StoreAccount() {
    TKeySafe safe;
    Attach(safe);
    safe.StoreCredentials(AccountAcl());
  }

  // Logs in with a key store of its own; Level stays Undefined when the log-in fails.
  void LogIn(TKeySafe& safe, TKeyACL& acl, const char* user, const char* passphrase) const {
    Attach(safe);
    safe.SetUsername(ToSecureBytes(user));
    safe.SetPassphrase(ToSecureBytes(passphrase));
    safe.Authenticate(acl);
  }

  TAccessLevel LevelOf(const char* user, const char* passphrase) const {
    TKeySafe safe;
    TKeyACL acl;
    LogIn(safe, acl, user, passphrase);
    return safe.Level;
  }

  Xdr::TStringList Entries() const {
    TKeySafe safe;
    Attach(safe);
    Xdr::TStringList entries;
    safe.Load(entries);
    return entries;
  }

  std::filesystem::path folder_;
  std::filesystem::path path_;
};
