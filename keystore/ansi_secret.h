#pragma once
// User names and passphrases reach the key store as the bytes of the typed text in the ANSI code
// page (Windows-1252), which is what the stored entries were made from.
#include <optional>
#include <string_view>

#include "keystore/secure_bytes.h"
#include "platform/ansi_codepage.h"

// Log-in fields convert with Unrepresentable::Replace (a character the code page lacks becomes
// '?', as it always has); new secrets with Unrepresentable::Refuse, which gives nothing back for
// such a character, so that two different passphrases never become the same bytes.
std::optional<SecureBytes> ToAnsiSecret(std::u16string_view text, Platform::Unrepresentable mode);
