#pragma once
// A new user name or passphrase is stored as its bytes in the ANSI code page. One with a
// character the code page cannot hold is refused where it is entered: turning that character
// into '?' would let two different passphrases open the same entry.
#include <QString>

bool IsStorableSecret(const QString& text);

extern const char* const kUsernameNotStorable;
extern const char* const kPassphraseNotStorable;
