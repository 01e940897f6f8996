#pragma once
// Byte strings that may hold secrets: user names, passphrases, keys, decrypted entries.
// Their memory is overwritten with zeros when it is freed.
#include <botan/secmem.h>

#include <cstdint>
#include <span>
#include <string_view>

using SecureBytes = Botan::secure_vector<uint8_t>;

inline SecureBytes ToSecureBytes(std::string_view text) { return SecureBytes(text.begin(), text.end()); }

inline std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Whether the pattern occurs as a contiguous run inside the data. An empty pattern occurs in
// any data that is not empty itself.
bool ContainsBytes(std::span<const uint8_t> data, std::span<const uint8_t> pattern);
