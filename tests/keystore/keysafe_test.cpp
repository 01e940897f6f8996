/*
 * Exercises the key store against real key files, from storing an account through log-in, change
 * of credentials and the Shred swap to damaged, locked and missing files. A log-in tries a user
 * name and passphrase on the entries of the file, and the entry that opens decides the level and
 * fills the TKeyACL. The tests mostly compare the file or its entries before and after a step, and
 * then log in with a separate key store so that cached entries cannot hide what was written. Entry
 * index, level and passphrase share one order throughout.
 */
#include "keystore/keysafe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "keystore/ansi_secret.h"
#include "keystore/key_entry.h"
#include "keystore/stream_errors.h"
#include "keystore/xdr.h"
#include "keystore_fixture.h"
#include "platform/raii.h"

namespace {

using Level = TAccessLevel;

// Indexed like kPassphrases and the entries of the file, so entry i opens with passphrase i at
// level i.
const Level kLevels[] = {Level::Admin, Level::Public, Level::Private, Level::Shred};

// A lower level's change of its own user name and passphrase, as the change dialog asks for it.
void ChangeOwnCredentials(TKeySafe& safe, TKeyACL& current, const char* user, const char* passphrase) {
  TKeyACL changed;
  changed.SetUsername(ToSecureBytes(user));
  // The level granted at log-in picks the passphrase to set, and the others stay empty. After a
  // Shred log-in it is still the Shred passphrase that is set, even once the swap is committed.
  switch (safe.Level) {
    case Level::Public:
      changed.SetPublicPassphrase(ToSecureBytes(passphrase));
      break;
    case Level::Private:
      changed.SetPrivatePassphrase(ToSecureBytes(passphrase));
      break;
    default:
      changed.SetShredPassphrase(ToSecureBytes(passphrase));
      break;
  }
  safe.ChangeCredentials(current, changed);
}

// Accepts just AuthErr with its exact message. Another exception, such as the one for a damaged
// file, passes through and fails the test.
void ExpectAuthenticationFails(TKeySafe& safe, TKeyACL& acl) {
  try {
    safe.Authenticate(acl);
    ADD_FAILURE() << "a level was granted";
  } catch (const TKeySafe::AuthErr& e) {
    EXPECT_EQ(e.Message, u"Authentication has failed!");
  }
}

class KeySafeTest : public KeyFileTest {};

TEST_F(KeySafeTest, AStoredAccountHasFourEntriesEachOpenedByItsOwnPassphraseOnly) {
  StoreAccount();
  const Xdr::TStringList entries = Entries();
  ASSERT_EQ(entries.Count(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(entries[i].Name, std::to_string(i));
    for (size_t j = 0; j < 4; ++j) {
      // Tries all 16 pairings of entry and passphrase; the four with i == j must open and the
      // other twelve must not.
      const auto pairs = KeyFile::OpenEntry(entries[i].Value, ToSecureBytes(kUser), ToSecureBytes(kPassphrases[j]));
      EXPECT_EQ(pairs.has_value(), i == j) << "entry " << i << ", passphrase " << j;
      if (pairs) {
        // The Admin entry has four pairs more than the others, as many as there are passphrases,
        // which it alone carries.
        EXPECT_EQ(pairs->Count(), i == 0 ? 7u : 3u);
      }
    }
  }
}

TEST_F(KeySafeTest, EachPassphraseLogsInAtItsLevelWithTheSameKeys) {
  StoreAccount();
  SecureBytes softwareKey;
  for (size_t i = 0; i < 4; ++i) {
    TKeySafe safe;
    TKeyACL acl;
    LogIn(safe, acl, kUser, kPassphrases[i]);
    EXPECT_EQ(safe.Level, kLevels[i]);
    EXPECT_EQ(Text(acl.GetUsername()), kUser);
    EXPECT_EQ(acl.GetHardwareKey().size(), 20u);
    EXPECT_EQ(acl.GetSoftwareKey().size(), 20u);
    EXPECT_NE(acl.GetHardwareKey(), acl.GetSoftwareKey());
    // The Admin round comes first and sets the key that the three later rounds are compared with.
    if (i == 0) softwareKey = acl.GetSoftwareKey();
    EXPECT_EQ(acl.GetSoftwareKey(), softwareKey);
    // Only the Admin entry carries the passphrases.
    EXPECT_EQ(Text(acl.GetShredPassphrase()), i == 0 ? kPassphrases[3] : "");
    EXPECT_EQ(Text(acl.GetAdminPassphrase()), i == 0 ? kPassphrases[0] : "");
  }
}

TEST_F(KeySafeTest, EveryNewAccountDrawsNewKeys) {
  StoreAccount();
  TKeySafe first;
  TKeyACL firstAcl;
  LogIn(first, firstAcl, kUser, kPassphrases[0]);
  // Stores over the existing file with the same user name and passphrases, so a difference in the
  // keys can only come from a new draw.
  StoreAccount();
  TKeySafe second;
  TKeyACL secondAcl;
  LogIn(second, secondAcl, kUser, kPassphrases[0]);
  EXPECT_NE(firstAcl.GetSoftwareKey(), secondAcl.GetSoftwareKey());
  EXPECT_NE(firstAcl.GetHardwareKey(), secondAcl.GetHardwareKey());
}

TEST_F(KeySafeTest, WrongCredentialsGrantNoLevel) {
  StoreAccount();
  const struct {
    const char* user;
    const char* passphrase;
  } cases[] = {
      {kUser, "wrong"},           {"bob", kPassphrases[1]}, {"alic", kPassphrases[1]},  // bytes inside the entry
      {"Alice", kPassphrases[1]}, {"", kPassphrases[1]},    {kUser, ""},
  };
  // Each case spoils one half of a valid pair. The user name has to match as a whole and in case:
  // "alic" is a mere prefix of "alice", and "Alice" differs in one letter.
  for (const auto& c : cases) {
    TKeySafe safe;
    TKeyACL acl;
    Attach(safe);
    safe.SetUsername(ToSecureBytes(c.user));
    safe.SetPassphrase(ToSecureBytes(c.passphrase));
    ExpectAuthenticationFails(safe, acl);
    EXPECT_EQ(safe.Level, Level::Undefined) << c.user << " / " << c.passphrase;
    // A failed log-in must leave the caller's TKeyACL without keys, not just the level undefined.
    EXPECT_TRUE(acl.GetSoftwareKey().empty());
  }
}

// A Shred log-in merely marks the swap as pending; CommitShredSwap writes it. The two steps are
// checked separately, with the file compared in between.
TEST_F(KeySafeTest, TheShredSwapWaitsForItsCommitAndThenExchangesPrivateAndShred) {
  StoreAccount();
  const Xdr::TStringList before = Entries();
  const std::string fileBefore = ReadFileBytes(path_);

  TKeySafe safe;
  TKeyACL acl;
  LogIn(safe, acl, kUser, kPassphrases[3]);
  EXPECT_EQ(safe.Level, Level::Shred);
  EXPECT_TRUE(safe.ShredSwapPending());
  EXPECT_EQ(acl.GetSoftwareKey().size(), 20u);
  EXPECT_EQ(ReadFileBytes(path_), fileBefore);  // nothing written until the safe is erased

  safe.CommitShredSwap();
  EXPECT_FALSE(safe.ShredSwapPending());
  // The level of the session does not follow the swap: it stays Shred although the same passphrase
  // now opens the Private entry.
  EXPECT_EQ(safe.Level, Level::Shred);
  const Xdr::TStringList after = Entries();
  EXPECT_EQ(after[0].Value, before[0].Value);
  EXPECT_EQ(after[1].Value, before[1].Value);
  // The sealed values change places as they are, without being encrypted anew: entry 2 now holds
  // what entry 3 held, and the other way round.
  EXPECT_EQ(after[2].Value, before[3].Value);
  EXPECT_EQ(after[3].Value, before[2].Value);

  EXPECT_EQ(LevelOf(kUser, kPassphrases[3]), Level::Private);
  EXPECT_EQ(LevelOf(kUser, kPassphrases[2]), Level::Shred);
  // The same key store answers from its cached entries as the file does.
  safe.Authenticate(acl);
  EXPECT_EQ(safe.Level, Level::Private);
}

TEST_F(KeySafeTest, AShredLogInWithoutCommitLeavesTheKeyFileAsItWas) {
  StoreAccount();
  const std::string fileBefore = ReadFileBytes(path_);
  {
    TKeySafe safe;
    TKeyACL acl;
    LogIn(safe, acl, kUser, kPassphrases[3]);
    ASSERT_TRUE(safe.ShredSwapPending());
  }
  // Destroying a key store with a pending swap must not write it.
  EXPECT_EQ(ReadFileBytes(path_), fileBefore);
  EXPECT_EQ(LevelOf(kUser, kPassphrases[3]), Level::Shred);
}

TEST_F(KeySafeTest, AChangeBelowAdminRewritesOnlyItsOwnEntryAndKeepsTheKeys) {
  // Starts at 1 because the Admin, entry 0, changes the whole account and has its own test.
  // StoreAccount in each round undoes the change of the round before.
  for (size_t level = 1; level < 4; ++level) {
    StoreAccount();
    const Xdr::TStringList before = Entries();
    TKeySafe safe;
    TKeyACL acl;
    LogIn(safe, acl, kUser, kPassphrases[level]);
    const SecureBytes softwareKey = acl.GetSoftwareKey();

    ChangeOwnCredentials(safe, acl, kUser, "changed");
    // A change empties the cache, so the log-in further down has to read the rewritten file.
    EXPECT_TRUE(safe.Entries.Empty());
    const Xdr::TStringList after = Entries();
    // The two sides agree only if exactly the entry of this level differs. For level 2, entries 0,
    // 1 and 3 must be equal and entry 2 must not.
    for (size_t i = 0; i < 4; ++i)
      EXPECT_EQ(after[i].Value == before[i].Value, i != level) << "level " << level << ", entry " << i;

    EXPECT_EQ(LevelOf(kUser, "changed"), kLevels[level]);
    TKeySafe oldLogIn;
    Attach(oldLogIn);
    oldLogIn.SetUsername(ToSecureBytes(kUser));
    oldLogIn.SetPassphrase(ToSecureBytes(kPassphrases[level]));
    ExpectAuthenticationFails(oldLogIn, acl);

    safe.SetPassphrase(ToSecureBytes("changed"));
    safe.Authenticate(acl);
    // The entry was sealed anew, but around the same key; a new key here would no longer be the
    // one the other levels hold.
    EXPECT_EQ(acl.GetSoftwareKey(), softwareKey);
  }
}

TEST_F(KeySafeTest, AChangeAfterAShredLogInRewritesThePrivateEntryItNowOpens) {
  StoreAccount();
  TKeySafe safe;
  TKeyACL acl;
  LogIn(safe, acl, kUser, kPassphrases[3]);
  safe.CommitShredSwap();
  const Xdr::TStringList swapped = Entries();

  // The level is still Shred, so the new passphrase is handed over as the Shred one. The entry to
  // rewrite must be the one the current credentials open, which since the swap is entry 2.
  ChangeOwnCredentials(safe, acl, kUser, "newprivate");
  const Xdr::TStringList after = Entries();
  EXPECT_EQ(after[0].Value, swapped[0].Value);
  EXPECT_EQ(after[1].Value, swapped[1].Value);
  EXPECT_NE(after[2].Value, swapped[2].Value);
  EXPECT_EQ(after[3].Value, swapped[3].Value);

  EXPECT_EQ(LevelOf(kUser, "newprivate"), Level::Private);  // never the erase passphrase
  // The former Private passphrase sits in entry 3 since the swap and is untouched by the change.
  EXPECT_EQ(LevelOf(kUser, kPassphrases[2]), Level::Shred);
  TKeySafe old;
  Attach(old);
  old.SetUsername(ToSecureBytes(kUser));
  old.SetPassphrase(ToSecureBytes(kPassphrases[3]));
  ExpectAuthenticationFails(old, acl);
}

TEST_F(KeySafeTest, CredentialsThatAlreadyOpenAnEntryAreRefusedAndNothingIsWritten) {
  StoreAccount();
  // The Private level moves to its own user name first.
  {
    TKeySafe privateSafe;
    TKeyACL acl;
    LogIn(privateSafe, acl, kUser, kPassphrases[2]);
    // Gives the Private entry a pair of its own, bob / sharedpw, which the last clash below then
    // tries to take over.
    ChangeOwnCredentials(privateSafe, acl, "bob", "sharedpw");
  }
  const std::string fileBefore = ReadFileBytes(path_);
  const struct {
    const char* user;
    const char* passphrase;
  } clashes[] = {
      {kUser, kPassphrases[0]},  // the Admin's
      {kUser, kPassphrases[1]},  // its own, unchanged
      {"bob", "sharedpw"},       // another level's under the new user name
  };
  // Every attempt comes from the Public level. A pair that opens any entry is refused, the
  // caller's own included, because one pair must not lead to two levels.
  for (const auto& c : clashes) {
    TKeySafe safe;
    TKeyACL acl;
    LogIn(safe, acl, kUser, kPassphrases[1]);
    try {
      ChangeOwnCredentials(safe, acl, c.user, c.passphrase);
      ADD_FAILURE() << c.user << " / " << c.passphrase << " was stored";
    } catch (const TKeySafe::Err& e) {
      EXPECT_EQ(e.Message, u"Could not change Credentials!\nThese Credentials are already used for another Level!");
    }
    EXPECT_EQ(ReadFileBytes(path_), fileBefore);
  }
}

// What must be unique is the pair, not the passphrase: bob / privatepw opens the Public entry
// while alice / privatepw still opens the Private one.
TEST_F(KeySafeTest, TwoUserNamesMayShareAPassphrase) {
  StoreAccount();
  TKeySafe safe;
  TKeyACL acl;
  LogIn(safe, acl, kUser, kPassphrases[1]);
  ChangeOwnCredentials(safe, acl, "bob", kPassphrases[2]);
  EXPECT_EQ(LevelOf("bob", kPassphrases[2]), Level::Public);
  EXPECT_EQ(LevelOf(kUser, kPassphrases[2]), Level::Private);
}

TEST_F(KeySafeTest, AnAdminChangeRewritesEveryEntryWithTheNewNameAndTheSameKeys) {
  StoreAccount();
  TKeySafe safe;
  TKeyACL current;
  LogIn(safe, current, kUser, kPassphrases[0]);
  // This TKeyACL carries a new name and the old passphrases but no keys; the keys have to come
  // from the current one.
  TKeyACL changed = AccountAcl("carol");
  safe.ChangeCredentials(current, changed);
  EXPECT_EQ(safe.Level, Level::Admin);

  for (size_t i = 0; i < 4; ++i) {
    TKeySafe logIn;
    TKeyACL acl;
    LogIn(logIn, acl, "carol", kPassphrases[i]);
    EXPECT_EQ(logIn.Level, kLevels[i]);
    EXPECT_EQ(acl.GetSoftwareKey(), current.GetSoftwareKey());
    EXPECT_EQ(acl.GetHardwareKey(), current.GetHardwareKey());
  }
  // With all four entries rewritten, the old user name opens none of them.
  EXPECT_THROW(LevelOf(kUser, kPassphrases[0]), TKeySafe::AuthErr);
}

TEST_F(KeySafeTest, EmptyUserNamesAndPassphrasesAreNeverStored) {
  using Setter = void (TKeyACL::*)(SecureBytes);
  // Each case takes a complete account and empties one field through its setter, so the message
  // can be traced to that field.
  const struct {
    Setter clear;
    const char16_t* message;
  } cases[] = {
      {&TKeyACL::SetUsername, u"The Username cannot be empty!"},
      {&TKeyACL::SetAdminPassphrase, u"The New Passphrase cannot be empty!"},
      {&TKeyACL::SetPublicPassphrase, u"The New Passphrase cannot be empty!"},
      {&TKeyACL::SetPrivatePassphrase, u"The New Passphrase cannot be empty!"},
      {&TKeyACL::SetShredPassphrase, u"The New Passphrase cannot be empty!"},
  };
  for (const auto& c : cases) {
    TKeySafe safe;
    Attach(safe);
    TKeyACL acl = AccountAcl();
    (acl.*c.clear)(SecureBytes());
    try {
      safe.StoreCredentials(acl);
      ADD_FAILURE() << "stored";
    } catch (const TKeySafe::Err& e) {
      EXPECT_EQ(e.Message, c.message);
    }
    // Nothing has been stored in this folder yet, so the refusal must come before a file is
    // created.
    EXPECT_FALSE(safe.Exists());
    EXPECT_EQ(safe.Level, Level::Undefined);
  }

  StoreAccount();
  const std::string fileBefore = ReadFileBytes(path_);
  TKeySafe safe;
  TKeyACL acl;
  LogIn(safe, acl, kUser, kPassphrases[1]);
  // The same rule holds for a change: an empty passphrase and an empty user name are each refused
  // with the file left as it was.
  EXPECT_THROW(ChangeOwnCredentials(safe, acl, kUser, ""), TKeySafe::Err);
  EXPECT_THROW(ChangeOwnCredentials(safe, acl, "", "changed"), TKeySafe::Err);
  EXPECT_EQ(ReadFileBytes(path_), fileBefore);
}

// The raw image of a key file whose entries are the given name/value pairs.
std::string KeyFileImage(const std::vector<std::pair<std::string, SecureBytes>>& entries) {
  Xdr::TStringList list;
  for (const auto& [name, value] : entries) list.Add(name, value);
  return Text(Xdr::PackStrings(list));
}

// Two kinds of failure are told apart. A readable list with the wrong number of entries or wrong
// names is reported as damaged, while a cut list or an entry that does not decrypt ends as an
// ordinary failed log-in.
TEST_F(KeySafeTest, ADamagedKeyFileFailsCleanlyAndGrantsNoLevel) {
  StoreAccount();
  const Xdr::TStringList good = Entries();
  const std::string image = ReadFileBytes(path_);
  const auto entry = [&](size_t i) { return std::make_pair(good[i].Name, good[i].Value); };
  const SecureBytes shortEntry(16, 0x5A);
  // Used for the cut file below: the count of 4 from the good image, then this pair without its
  // own count. The 12 bytes after it are the name length 1, the name "1" padded to four bytes, and
  // a value length of 0x7fffffff with no data behind it.
  const std::string onePair = KeyFileImage({entry(0)});
  const std::string twoPairs = KeyFileImage({entry(0), entry(1)});

  const struct {
    const char* what;
    std::string bytes;
    bool damaged;  // else the log-in simply fails
  } cases[] = {
      {"three entries", KeyFileImage({entry(0), entry(1), entry(2)}), true},
      {"five entries", KeyFileImage({entry(0), entry(1), entry(2), entry(3), {"4", good[3].Value}}), true},
      {"a repeated entry", KeyFileImage({entry(0), entry(1), entry(1), entry(3)}), true},
      {"an unknown name", KeyFileImage({entry(0), entry(1), {"x", good[2].Value}, entry(3)}), true},
      {"a length past the end",
       image.substr(0, 4) + onePair.substr(4) +
           std::string("\0\0\0\x01"
                       "1\0\0\0"
                       "\x7f\xff\xff\xff",
                       12),
       false},  // cut: the Admin entry is whole, but this is not its passphrase
      {"the entry too short to decrypt", KeyFileImage({entry(0), {"1", shortEntry}, entry(2), entry(3)}), false},
      {"an empty entry", KeyFileImage({entry(0), {"1", {}}, entry(2), entry(3)}), false},
  };
  for (const auto& c : cases) {
    WriteFileBytes(path_, c.bytes);
    TKeySafe safe;
    TKeyACL acl;
    Attach(safe);
    safe.SetUsername(ToSecureBytes(kUser));
    // Uses the Public passphrase because the last two cases spoil entry 1, the one it would open.
    safe.SetPassphrase(ToSecureBytes(kPassphrases[1]));
    try {
      safe.Authenticate(acl);
      ADD_FAILURE() << c.what << ": a level was granted";
    } catch (const TKeySafe::AuthErr&) {
      // AuthErr is itself a TKeySafe::Err, so its handler has to stand first; otherwise the
      // general one would take both.
      EXPECT_FALSE(c.damaged) << c.what;
    } catch (const TKeySafe::Err& e) {
      EXPECT_TRUE(c.damaged) << c.what;
      EXPECT_EQ(e.Message, u"The key file is damaged!") << c.what;
    }
    EXPECT_EQ(safe.Level, Level::Undefined) << c.what;
  }
}

TEST_F(KeySafeTest, AKeyFileCutInALaterEntryLetsTheWholeLevelsInButChangesNothing) {
  StoreAccount();
  const std::string image = ReadFileBytes(path_);
  const Xdr::TStringList good = Entries();
  const auto entry = [&](size_t i) { return std::make_pair(good[i].Name, good[i].Value); };
  const std::string twoPairs = KeyFileImage({entry(0), entry(1)});
  // Keeps the count of 4, two whole pairs and 10 bytes of the third: its name length (4), its
  // padded name (4) and half of its value length (2).
  const std::string cut = image.substr(0, twoPairs.size() + 10);
  WriteFileBytes(path_, cut);

  EXPECT_EQ(LevelOf(kUser, kPassphrases[0]), Level::Admin);
  EXPECT_EQ(LevelOf(kUser, kPassphrases[1]), Level::Public);
  // The entries of these two levels are gone, yet the user sees the plain authentication failure
  // and no word of damage.
  for (const char* missing : {kPassphrases[2], kPassphrases[3]}) {
    TKeySafe safe;
    TKeyACL acl;
    Attach(safe);
    safe.SetUsername(ToSecureBytes(kUser));
    safe.SetPassphrase(ToSecureBytes(missing));
    ExpectAuthenticationFails(safe, acl);
  }

  // No change of credentials writes a file from what is left, at any level.
  for (const char* passphrase : {kPassphrases[0], kPassphrases[1]}) {
    SCOPED_TRACE(passphrase);
    TKeySafe safe;
    TKeyACL acl;
    LogIn(safe, acl, kUser, passphrase);
    try {
      // The Admin path rewrites the whole account and the other path one entry; both must refuse,
      // as neither has all four entries to write back.
      if (safe.Level == Level::Admin) {
        TKeyACL changed = AccountAcl("bob");
        safe.ChangeCredentials(acl, changed);
      } else {
        ChangeOwnCredentials(safe, acl, "bob", "newpublicpw");
      }
      ADD_FAILURE() << "the credentials were changed";
    } catch (const TKeySafe::Err& e) {
      EXPECT_EQ(e.Message,
                u"The key file is incomplete!\nThe Credentials cannot be changed until the safe is set up anew.");
    }
    // The file must stay byte for byte as it was cut, so that the refusal itself loses nothing
    // further.
    EXPECT_EQ(ReadFileBytes(path_), cut);
  }
}

TEST_F(KeySafeTest, AKeyFileOverOneMebibyteIsDamagedBeforeItIsRead) {
  // Sizes that a key file never has are refused unread: a count of millions of empty pairs
  // would take long and much memory. Even whole entries in front do not make it a key file.
  StoreAccount();
  std::string bytes = ReadFileBytes(path_);
  // One byte over the limit: 1,048,577 bytes, the good image followed by zeros. The Admin
  // passphrase would open the first entry if the size were not checked first.
  bytes.resize((1 << 20) + 1, '\0');
  WriteFileBytes(path_, bytes);
  TKeySafe safe;
  TKeyACL acl;
  try {
    LogIn(safe, acl, kUser, kPassphrases[0]);
    ADD_FAILURE() << "a level was granted";
  } catch (const TKeySafe::Err& e) {
    EXPECT_EQ(e.Message, u"The key file is damaged!");
  }
  EXPECT_EQ(safe.Level, Level::Undefined);
}

TEST_F(KeySafeTest, AKeyFileWithoutEntriesRaisesAnEmptyMessage) {
  // No bytes at all, a whole count of zero, and a count cut after two bytes. The explicit lengths
  // are needed because a plain literal would end at its first zero.
  for (const std::string& bytes : {std::string(), std::string(4, '\0'), std::string("\0\0", 2)}) {
    WriteFileBytes(path_, bytes);
    TKeySafe safe;
    TKeyACL acl;
    try {
      LogIn(safe, acl, kUser, kPassphrases[0]);
      ADD_FAILURE() << "a level was granted";
    } catch (const TKeySafe::AuthErr&) {
      ADD_FAILURE() << "not the silent error";
    } catch (const TKeySafe::Err& e) {
      EXPECT_TRUE(e.Message.empty());
    }
  }
}

TEST_F(KeySafeTest, AMissingLockedOrFolderKeyFileRaisesTheFileError) {
  TKeySafe safe;
  TKeyACL acl;
  Attach(safe);
  EXPECT_FALSE(safe.Exists());
  // The same error covers a missing file, a locked one and a folder in its place, each set up in
  // turn below.
  EXPECT_THROW(LogIn(safe, acl, kUser, kPassphrases[0]), EFOpenError);

  StoreAccount();
  {
    TSysHandleRAII holder(::open(path_.c_str(), O_RDONLY | O_CLOEXEC));
    // A flock belongs to the open file, so this second open in the same process still conflicts
    // with the key store's. The log-in must fail at once and not wait for the lock.
    ASSERT_EQ(::flock(holder.Handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_THROW(LogIn(safe, acl, kUser, kPassphrases[0]), EFOpenError);
  }
  EXPECT_TRUE(safe.Exists());
  // Delete tells whether it removed a file: true the first time, false once there is none.
  EXPECT_TRUE(safe.Delete());
  EXPECT_FALSE(safe.Delete());

  std::filesystem::create_directory(path_);
  // Exists asks for a file, so a folder of that name does not count.
  EXPECT_FALSE(safe.Exists());
  EXPECT_THROW(LogIn(safe, acl, kUser, kPassphrases[0]), EFOpenError);
}

TEST_F(KeySafeTest, SecretsAreTheirWindows1252Bytes) {
  // In Windows-1252 é is 0xE9 and € is 0x80, one byte each. Refuse gives no value at all for a
  // character outside that set, while Replace puts '?' in its place.
  EXPECT_EQ(ToAnsiSecret(u"é€", Platform::Unrepresentable::Refuse), SecureBytes({0xE9, 0x80}));
  EXPECT_EQ(ToAnsiSecret(u"aΩb", Platform::Unrepresentable::Replace), ToSecureBytes("a?b"));
  EXPECT_FALSE(ToAnsiSecret(u"aΩb", Platform::Unrepresentable::Refuse));

  TKeySafe safe;
  Attach(safe);
  TKeyACL acl = AccountAcl();
  acl.SetUsername(*ToAnsiSecret(u"José", Platform::Unrepresentable::Refuse));
  acl.SetPublicPassphrase(*ToAnsiSecret(u"prix 5€", Platform::Unrepresentable::Refuse));
  safe.StoreCredentials(acl);

  TKeySafe logIn;
  Attach(logIn);
  // Stored with Refuse and logged in with Replace: both give the same bytes as long as every
  // character can be represented.
  logIn.SetUsername(*ToAnsiSecret(u"José", Platform::Unrepresentable::Replace));
  logIn.SetPassphrase(*ToAnsiSecret(u"prix 5€", Platform::Unrepresentable::Replace));
  TKeyACL loggedIn;
  logIn.Authenticate(loggedIn);
  EXPECT_EQ(logIn.Level, Level::Public);
  // Four bytes, where UTF-8 would take five, so the name was stored in the single-byte form.
  EXPECT_EQ(loggedIn.GetUsername(), SecureBytes({'J', 'o', 's', 0xE9}));
}

}  // namespace
