/*
 * Tells whether a new credential fits the ANSI code page, and holds the messages shown when it
 * does not.
 */
#include "keystore/ui/new_secret.h"

#include "platform/ansi_codepage.h"
#include "ui/core/translation.h"

// The header's extern declarations give these constants external linkage; without them they would
// be private to this source.
const char* const kUsernameNotStorable =
    N_("The Username contains characters that cannot be used!\nPlease use only the letters, digits and symbols of "
       "the Western European character set (Windows-1252).");
const char* const kPassphraseNotStorable =
    N_("The Passphrase contains characters that cannot be used!\nPlease use only the letters, digits and symbols "
       "of the Western European character set (Windows-1252).");

bool IsStorableSecret(const QString& text) {
  return Platform::IsAnsiRepresentable(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), text.size()));
}
