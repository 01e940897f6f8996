#pragma once
// The program's wide strings are UTF-16 code units, as the stored formats count them.
#include <string>
#include <string_view>

using WideString = std::u16string;

namespace Platform {

// Conversions between UTF-16 and UTF-8 for texts that meet the host (messages, file names).
// Unpaired surrogates and invalid UTF-8 become U+FFFD.
std::string ToUtf8(std::u16string_view text);
WideString FromUtf8(std::string_view text);

}  // namespace Platform
