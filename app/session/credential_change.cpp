/*
 * Builds a new credentials record, hands it to the key store together with the current one, then
 * logs in again so that session and record match the key file. Both paths do their own checks
 * before ChangeCredentials, so a refused request reaches no key store change.
 */
#include "app/session/credential_change.h"

#include "ui/core/translation.h"

namespace {

// An empty field means "unchanged". The result refers to one of the arguments, so both must
// outlive its use.
const SecureBytes& KeptOr(const SecureBytes& changed, const SecureBytes& current) {
  return changed.empty() ? current : changed;
}

// Authenticate works with the credentials set just before it, and refills current, so the new
// values have to be in place first.
void LogInAgain(TKeySafe& keySafe, TKeyACL& current, const SecureBytes& username, const SecureBytes& passphrase) {
  keySafe.SetUsername(username);
  keySafe.SetPassphrase(passphrase);
  keySafe.Authenticate(current);
}

}  // namespace

bool MatchesLogIn(const TKeySafe& keySafe, const SecureBytes& username, const SecureBytes& passphrase) {
  return keySafe.GetUsername() == username && keySafe.GetPassphrase() == passphrase;
}

void ChangeAllCredentials(TKeySafe& keySafe, TKeyACL& current, const TNewCredentials& changed) {
  TKeyACL record;
  record.SetUsername(KeptOr(changed.username, current.GetUsername()));
  record.SetAdminPassphrase(KeptOr(changed.admin, current.GetAdminPassphrase()));
  record.SetPublicPassphrase(KeptOr(changed.publicPassphrase, current.GetPublicPassphrase()));
  record.SetPrivatePassphrase(KeptOr(changed.privatePassphrase, current.GetPrivatePassphrase()));
  record.SetShredPassphrase(KeptOr(changed.shred, current.GetShredPassphrase()));
  // A kept passphrase may equal a new one of another level; the first entry it opened would
  // then decide the level at log-in.
  const SecureBytes* passphrases[] = {&record.GetAdminPassphrase(), &record.GetPublicPassphrase(),
                                      &record.GetPrivatePassphrase(), &record.GetShredPassphrase()};
  // Compares each of the six pairs once: 0 with 1, 2 and 3, then 1 with 2 and 3, then 2 with 3. If
  // the new Admin passphrase equals the kept Public one, the pair 0 and 1 throws and nothing has
  // been handed to the key store.
  for (size_t i = 0; i < 4; ++i)
    for (size_t j = i + 1; j < 4; ++j)
      if (*passphrases[i] == *passphrases[j])
        throw TKeySafe::Err(Translation::Translate("The Passphrases must be different!").toStdU16String());
  keySafe.ChangeCredentials(current, record);
  // This path belongs to an Admin session, so the Admin passphrase brings the session back at the
  // same level.
  LogInAgain(keySafe, current, record.GetUsername(), record.GetAdminPassphrase());
}

void ChangeOwnCredentials(TKeySafe& keySafe, TKeyACL& current, const SecureBytes& oldUsername,
                          const SecureBytes& oldPassphrase, const SecureBytes& newUsername,
                          const SecureBytes& newPassphrase) {
  if (!MatchesLogIn(keySafe, oldUsername, oldPassphrase)) {
    throw TKeySafe::AuthErr(Translation::Translate("Authentication has failed!").toStdU16String());
  }
  // Just the user name and one passphrase are filled in; the other levels' fields stay as a new
  // record has them.
  TKeyACL record;
  record.SetUsername(newUsername);
  // The key store rewrites the entry the session's passphrase opens, with the passphrase of the
  // session's level; after a Shred log-in that entry is the Private one.
  switch (keySafe.Level) {
    case TAccessLevel::Public:
      record.SetPublicPassphrase(newPassphrase);
      break;
    case TAccessLevel::Private:
      record.SetPrivatePassphrase(newPassphrase);
      break;
    default:
      record.SetShredPassphrase(newPassphrase);
      break;
  }
  keySafe.ChangeCredentials(current, record);
  LogInAgain(keySafe, current, newUsername, newPassphrase);
}
