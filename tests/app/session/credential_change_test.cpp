// The change of credentials over a real key file: which entries change, which stay byte for byte,
// and which log-ins open what afterwards.
#include "app/session/credential_change.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// Changes credentials in a real key file and then logs in again to see which level each pair
// opens. SetUp stores one account with four passphrases, which makes four entries named 0 to 3.
// LogIn gives a Session, whose key safe and ACL go into the change function together. Entries
// reads the file before and after for ExpectOnlyEntryChanged, and LevelOf tries old and new pairs
// against the file as it then is.
SecureBytes Bytes(const char* text) { return ToSecureBytes(text); }

class CredentialChangeTest : public ::testing::Test {
 protected:
  // The four passphrases must differ, because the passphrase alone decides which level a log-in of
  // this user gets.
  void SetUp() override {
    path = (folder.path() + "/safe.tvk").toStdU16String();
    TKeySafe keySafe;
    keySafe.KeyFilePath = path;
    TKeyACL account;
    account.SetUsername(Bytes("user"));
    account.SetAdminPassphrase(Bytes("admin"));
    account.SetPublicPassphrase(Bytes("public"));
    account.SetPrivatePassphrase(Bytes("private"));
    account.SetShredPassphrase(Bytes("shred"));
    keySafe.StoreCredentials(account);
  }

  // A session logged in as the key store does it at start-up.
  struct Session {
    // Both halves belong to one log-in and must be used as a pair: after a change the key safe
    // holds the new passphrase and the ACL the new username.
    TKeySafe keySafe;
    TKeyACL acl;
  };
  // A pair that opens nothing makes Authenticate throw, and the unfinished session is freed on the
  // way out.
  std::unique_ptr<Session> LogIn(const char* username, const char* passphrase) {
    auto session = std::make_unique<Session>();
    session->keySafe.KeyFilePath = path;
    session->keySafe.SetUsername(Bytes(username));
    session->keySafe.SetPassphrase(Bytes(passphrase));
    session->keySafe.Authenticate(session->acl);
    return session;
  }
  // Each call makes a new log-in from the file, so it sees what was stored and not what an open
  // session remembers. Only AuthErr counts as Undefined; another exception still fails the test.
  TAccessLevel LevelOf(const char* username, const char* passphrase) {
    try {
      return LogIn(username, passphrase)->keySafe.Level;
    } catch (const TKeySafe::AuthErr&) {
      return TAccessLevel::Undefined;
    }
  }
  Xdr::TStringList Entries() {
    TKeySafe keySafe;
    keySafe.KeyFilePath = path;
    Xdr::TStringList entries;
    keySafe.Load(entries);
    return entries;
  }
  // For "1", entries 0, 2 and 3 must be equal and entry 1 must differ. A name that matches no
  // entry, such as "none", demands that all four are equal.
  static void ExpectOnlyEntryChanged(const Xdr::TStringList& before, const Xdr::TStringList& after,
                                     const std::string& changed) {
    for (const char* name : {"0", "1", "2", "3"}) {
      ASSERT_TRUE(before.Find(name) && after.Find(name));
      EXPECT_EQ(*before.Find(name) == *after.Find(name), name != changed) << "entry " << name;
    }
  }

  QTemporaryDir folder;
  WideString path;
};

TEST_F(CredentialChangeTest, APublicUserChangesOnlyThePublicEntry) {
  const Xdr::TStringList before = Entries();
  auto session = LogIn("user", "public");
  ChangeOwnCredentials(session->keySafe, session->acl, Bytes("user"), Bytes("public"), Bytes("user"),
                       Bytes("new public"));
  ExpectOnlyEntryChanged(before, Entries(), "1");
  EXPECT_EQ(LevelOf("user", "public"), TAccessLevel::Undefined);
  EXPECT_EQ(LevelOf("user", "new public"), TAccessLevel::Public);
  EXPECT_EQ(session->keySafe.GetPassphrase(), Bytes("new public")) << "a second change starts from the new ones";
  // The key must survive the change, so the Public session is compared with a fresh Admin log-in
  // from the file.
  EXPECT_EQ(session->acl.GetSoftwareKey(), LogIn("user", "admin")->acl.GetSoftwareKey());
}

TEST_F(CredentialChangeTest, OldCredentialsThatDifferFromTheLogInWriteNothing) {
  const Xdr::TStringList before = Entries();
  auto session = LogIn("user", "private");
  // Each pair differs from the log-in by the case of one letter, first in the passphrase and then
  // in the username.
  for (const auto& [username, passphrase] : {std::pair{"user", "Private"}, std::pair{"User", "private"}}) {
    EXPECT_THROW(ChangeOwnCredentials(session->keySafe, session->acl, Bytes(username), Bytes(passphrase), Bytes("user"),
                                      Bytes("x")),
                 TKeySafe::AuthErr);
  }
  // Credentials that already open another entry are the key store's to refuse.
  EXPECT_THROW(ChangeOwnCredentials(session->keySafe, session->acl, Bytes("user"), Bytes("private"), Bytes("user"),
                                    Bytes("admin")),
               TKeySafe::Err);
  ExpectOnlyEntryChanged(before, Entries(), "none");
}

TEST_F(CredentialChangeTest, AfterAShredLogInTheChangeRewritesThePrivateEntry) {
  auto session = LogIn("user", "shred");
  session->keySafe.CommitShredSwap();  // the safe was erased
  // Read after the swap, so that the comparison shows the change of credentials alone.
  const Xdr::TStringList before = Entries();
  ChangeOwnCredentials(session->keySafe, session->acl, Bytes("user"), Bytes("shred"), Bytes("user"), Bytes("fresh"));
  ExpectOnlyEntryChanged(before, Entries(), "2");
  EXPECT_EQ(LevelOf("user", "fresh"), TAccessLevel::Private);
  // The swap exchanged the two roles: the old private passphrase now opens the Shred level, and
  // the change must leave it so.
  EXPECT_EQ(LevelOf("user", "private"), TAccessLevel::Shred);
  EXPECT_EQ(LevelOf("user", "shred"), TAccessLevel::Undefined);
}

TEST_F(CredentialChangeTest, TheAdminKeepsWhatIsLeftEmptyAndRenamesEveryEntry) {
  auto session = LogIn("user", "admin");
  TNewCredentials changed;
  changed.username = Bytes("renamed");
  changed.publicPassphrase = Bytes("new public");
  ChangeAllCredentials(session->keySafe, session->acl, changed);
  // Only the public passphrase was given, yet all four levels must open under the new name, so the
  // other three entries were rewritten with the passphrases they had.
  EXPECT_EQ(LevelOf("renamed", "admin"), TAccessLevel::Admin);
  EXPECT_EQ(LevelOf("renamed", "new public"), TAccessLevel::Public);
  EXPECT_EQ(LevelOf("renamed", "private"), TAccessLevel::Private);
  EXPECT_EQ(LevelOf("renamed", "shred"), TAccessLevel::Shred);
  EXPECT_EQ(LevelOf("user", "admin"), TAccessLevel::Undefined);
  EXPECT_EQ(session->acl.GetUsername(), Bytes("renamed"));
}

TEST_F(CredentialChangeTest, TheAdminCannotGiveALevelAPassphraseThatAnotherKeeps) {
  const Xdr::TStringList before = Entries();
  auto session = LogIn("user", "admin");
  TNewCredentials changed;
  changed.publicPassphrase = Bytes("admin");  // the kept Admin passphrase
  EXPECT_THROW(ChangeAllCredentials(session->keySafe, session->acl, changed), TKeySafe::Err);
  // The refusal must come before the first entry is written, or the file would be left half
  // changed.
  ExpectOnlyEntryChanged(before, Entries(), "none");
}

}  // namespace
