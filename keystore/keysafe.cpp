#include "keystore/keysafe.h"

#include <botan/system_rng.h>

#include "keystore/key_entry.h"
#include "keystore/key_file_format.h"
#include "keystore/translate.h"

namespace {

constexpr const char* kAuthenticationFailed = KeyStoreText("Authentication has failed!");
constexpr const char* kDamagedKeyFile = KeyStoreText("The key file is damaged!");
constexpr const char* kCredentialsInUse =
    KeyStoreText("Could not change Credentials!\nThese Credentials are already used for another Level!");
constexpr const char* kEmptyUsername = KeyStoreText("The Username cannot be empty!");
constexpr const char* kEmptyPassphrase = KeyStoreText("The New Passphrase cannot be empty!");
constexpr const char* kIncompleteKeyFile =
    KeyStoreText("The key file is incomplete!\nThe Credentials cannot be changed until the safe is set up anew.");

bool HasFourEntries(const Xdr::TStringList& entries) {
  bool complete = entries.Count() == KeyFile::kEntryCount;
  for (const char* name : KeyFile::kEntryNames) complete = complete && entries.Find(name);
  return complete;
}

// Exactly the four entries "0" to "3", each once: anything else is a damaged file.
void RequireFourEntries(const Xdr::TStringList& entries) {
  if (!HasFourEntries(entries)) throw TKeySafe::Err(TranslateKeyStoreText(kDamagedKeyFile));
}

// What a file cut inside a later entry keeps: the first entries, in file order.
bool IsCutEntryList(const Xdr::TStringList& entries) {
  if (entries.Empty() || entries.Count() >= KeyFile::kEntryCount) return false;
  for (size_t i = 0; i < entries.Count(); ++i)
    if (entries[i].Name != KeyFile::kEntryNames[i]) return false;
  return true;
}

size_t EntryIndex(const std::string& name) {
  for (size_t i = 0; i < KeyFile::kEntryCount; ++i)
    if (name == KeyFile::kEntryNames[i]) return i;
  return KeyFile::kEntryCount;
}

void RequireFilled(const SecureBytes& value, const char* message) {
  if (value.empty()) throw TKeySafe::Err(TranslateKeyStoreText(message));
}

// The ACL's key, or a new one drawn from the system's generator.
SecureBytes KeyOrRandom(const SecureBytes& key) {
  if (!key.empty()) return key;
  SecureBytes fresh(KeyFile::kGeneratedKeyLength);
  Botan::system_rng().randomize(fresh.data(), fresh.size());
  return fresh;
}

SecureBytes PairValue(const Xdr::TStringList& pairs, const char* name) {
  const SecureBytes* value = pairs.Find(name);
  return value ? *value : SecureBytes();
}

// The passphrase of acl that belongs to a level below Admin.
const SecureBytes& OwnPassphrase(const TKeyACL& acl, TAccessLevel level) {
  switch (level) {
    case TAccessLevel::Public:
      return acl.GetPublicPassphrase();
    case TAccessLevel::Private:
      return acl.GetPrivatePassphrase();
    default:
      return acl.GetShredPassphrase();
  }
}

}  // namespace

void TKeySafe::Authenticate(TKeyACL& acl) {
  shredSwapPending_ = false;
  bool cut = false;
  if (Entries.Empty()) {
    Load(Entries);
    cut = LastLoadWasCut();
  }
  if (Entries.Empty()) throw Err(u"");
  if (!HasFourEntries(Entries) && !(cut && IsCutEntryList(Entries))) {
    Entries.Clear();
    throw Err(TranslateKeyStoreText(kDamagedKeyFile));
  }

  for (const auto& entry : Entries) {
    const auto pairs = KeyFile::OpenEntry(entry.Value, username_, passphrase_);
    if (!pairs) continue;
    acl.SetAdminPassphrase(PairValue(*pairs, KeyFile::kEntryNames[KeyFile::kAdminEntry]));
    acl.SetPublicPassphrase(PairValue(*pairs, KeyFile::kEntryNames[KeyFile::kPublicEntry]));
    acl.SetPrivatePassphrase(PairValue(*pairs, KeyFile::kEntryNames[KeyFile::kPrivateEntry]));
    acl.SetShredPassphrase(PairValue(*pairs, KeyFile::kEntryNames[KeyFile::kShredEntry]));
    acl.SetUsername(PairValue(*pairs, KeyFile::kUsernamePair));
    acl.SetHardwareKey(PairValue(*pairs, KeyFile::kHardwarePair));
    acl.SetSoftwareKey(PairValue(*pairs, KeyFile::kSoftwarePair));
    const size_t index = EntryIndex(entry.Name);
    Level = static_cast<TAccessLevel>(index + 1);
    shredSwapPending_ = index == KeyFile::kShredEntry;
    shredSwapCommitted_ = false;
    return;
  }
  throw AuthErr(TranslateKeyStoreText(kAuthenticationFailed));
}

void TKeySafe::CommitShredSwap() {
  if (!shredSwapPending_) return;
  shredSwapPending_ = false;
  if (Entries.Empty()) Load(Entries);
  RequireFourEntries(Entries);
  SecureBytes& privateEntry = *Entries.Find(KeyFile::kEntryNames[KeyFile::kPrivateEntry]);
  SecureBytes& shredEntry = *Entries.Find(KeyFile::kEntryNames[KeyFile::kShredEntry]);
  std::swap(privateEntry, shredEntry);
  try {
    Save(Entries);
  } catch (...) {
    Entries.Clear();
    throw;
  }
  shredSwapCommitted_ = true;
}

void TKeySafe::StoreCredentials(const TKeyACL& acl) {
  RequireFilled(acl.GetUsername(), kEmptyUsername);
  // A change on a cut file is refused rather than written with entries missing; the file stays
  // as it is, so the levels still whole can log in and the safe can be backed up.
  if (Level != TAccessLevel::Undefined) {
    Xdr::TStringList current;
    Load(current);
    if (!HasFourEntries(current)) {
      throw Err(
          TranslateKeyStoreText(LastLoadWasCut() && IsCutEntryList(current) ? kIncompleteKeyFile : kDamagedKeyFile));
    }
  }
  if (Level == TAccessLevel::Undefined || Level == TAccessLevel::Admin)
    StoreAllEntries(acl);
  else
    StoreSessionEntry(acl);
}

void TKeySafe::ChangeCredentials(const TKeyACL& current, TKeyACL& changed) {
  changed.SetHardwareKey(current.GetHardwareKey());
  changed.SetSoftwareKey(current.GetSoftwareKey());
  StoreCredentials(changed);
  Entries.Clear();
}

void TKeySafe::StoreAllEntries(const TKeyACL& acl) {
  for (const SecureBytes* passphrase :
       {&acl.GetAdminPassphrase(), &acl.GetPublicPassphrase(), &acl.GetPrivatePassphrase(), &acl.GetShredPassphrase()})
    RequireFilled(*passphrase, kEmptyPassphrase);
  const SecureBytes hardwareKey = KeyOrRandom(acl.GetHardwareKey());
  const SecureBytes softwareKey = KeyOrRandom(acl.GetSoftwareKey());

  Xdr::TStringList entries;
  entries.Add(KeyFile::kEntryNames[KeyFile::kAdminEntry], KeyFile::SealAdminEntry(acl, hardwareKey, softwareKey));
  const auto addLevel = [&](size_t index, const SecureBytes& passphrase) {
    entries.Add(KeyFile::kEntryNames[index],
                KeyFile::SealLevelEntry(acl.GetUsername(), hardwareKey, softwareKey, passphrase));
  };
  addLevel(KeyFile::kPublicEntry, acl.GetPublicPassphrase());
  addLevel(KeyFile::kPrivateEntry, acl.GetPrivatePassphrase());
  addLevel(KeyFile::kShredEntry, acl.GetShredPassphrase());
  Save(entries);
  Level = TAccessLevel::Admin;
}

// A session below Admin can open, and so rewrite, only the entry of its own passphrase. After a
// committed Shred swap that is the Private entry.
size_t TKeySafe::SessionEntry() const {
  if (Level == TAccessLevel::Shred && shredSwapCommitted_) return KeyFile::kPrivateEntry;
  return static_cast<size_t>(Level) - 1;
}

void TKeySafe::StoreSessionEntry(const TKeyACL& acl) {
  const SecureBytes& passphrase = OwnPassphrase(acl, Level);
  RequireFilled(passphrase, kEmptyPassphrase);
  Xdr::TStringList current;
  Load(current);
  RequireFourEntries(current);

  // The next log-in goes by the new user name: it must not open any entry already, or the
  // first entry it opens, which need not be this level's, would decide the level.
  for (const auto& entry : current)
    if (KeyFile::OpenEntry(entry.Value, acl.GetUsername(), passphrase))
      throw Err(TranslateKeyStoreText(kCredentialsInUse));

  const size_t own = SessionEntry();
  Xdr::TStringList updated;
  for (size_t i = 0; i < KeyFile::kEntryCount; ++i) {
    const char* name = KeyFile::kEntryNames[i];
    updated.Add(name, i == own ? KeyFile::SealLevelEntry(acl.GetUsername(), KeyOrRandom(acl.GetHardwareKey()),
                                                         KeyOrRandom(acl.GetSoftwareKey()), passphrase)
                               : *current.Find(name));
  }
  Save(updated);
}
