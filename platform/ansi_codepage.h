#pragma once
// The "ANSI code page" of user names, passphrases and exported text: Windows-1252.
// One byte per character, so a text of n UTF-16 units never needs more than n bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/wide_string.h"

namespace Platform {

enum class Unrepresentable {
  Replace,  // a character the code page cannot hold becomes '?'
  Refuse,   // the whole conversion fails: new secrets must never collapse onto other bytes
};

// Converts into out, which has room for text.size() bytes. Returns the number of bytes
// written, or nothing when mode is Refuse and a character cannot be held.
std::optional<size_t> ToAnsi(std::u16string_view text, Unrepresentable mode, uint8_t* out);

// Convenience form for texts that are not secret.
std::optional<std::string> ToAnsiString(std::u16string_view text, Unrepresentable mode);

// Whether every character of the text has a Windows-1252 byte.
bool IsAnsiRepresentable(std::u16string_view text);

// Bytes the code page leaves undefined map to the control character of the same value.
WideString FromAnsi(std::string_view bytes);

}  // namespace Platform
