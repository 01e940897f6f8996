#pragma once
// Changing the account in the key file while the safe stays mounted. The safe's keys never
// change: the new entries carry the current hardware and software keys.
//
// Promises:
// - The Admin rewrites all four entries; a field left empty keeps its current value, and the
//   four passphrases that result must all differ.
// - Any other level rewrites only the entry its session's passphrase opens (after a Shred
//   log-in that is the Private entry), and only after the old user name and passphrase were
//   given exactly as at log-in; the other three entries stay byte for byte as they were.
// - After a change the key store logs in with the new credentials and the credentials record is
//   filled again from the new key file; a failure writes nothing.
#include "keystore/keysafe.h"

struct TNewCredentials {
  SecureBytes username;
  SecureBytes admin;
  SecureBytes publicPassphrase;
  SecureBytes privatePassphrase;
  SecureBytes shred;
};

// Whether user name and passphrase are the key store's log-in credentials, compared exactly.
bool MatchesLogIn(const TKeySafe& keySafe, const SecureBytes& username, const SecureBytes& passphrase);

// The Admin path.
void ChangeAllCredentials(TKeySafe& keySafe, TKeyACL& current, const TNewCredentials& changed);

// The path of the other levels. Raises TKeySafe::AuthErr "Authentication has failed!" when the
// old credentials do not match, and the key store's errors (credentials used by another entry).
void ChangeOwnCredentials(TKeySafe& keySafe, TKeyACL& current, const SecureBytes& oldUsername,
                          const SecureBytes& oldPassphrase, const SecureBytes& newUsername,
                          const SecureBytes& newPassphrase);
