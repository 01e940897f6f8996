#pragma once
// Layout of the key file "safe.tvk": an XDR string list of four pairs named "0" to "3", one per
// level (Admin, Public, Private, Shred), each value the ciphertext of that level's entry. An
// entry's plaintext is itself an XDR string list: "username", then at the Admin entry the four
// passphrases under "0" to "3", then "hardware" and "software"; a pair with an empty value is left
// out. Each entry is AES-256/CBC with ciphertext stealing under the SHA-256 of the passphrase,
// with the first 16 bytes of its RIPEMD-160 as IV: no salt, no iteration, as stored files expect.
#include <array>
#include <cstddef>

namespace KeyFile {

inline constexpr const char* kFileName = "safe.tvk";

inline constexpr size_t kEntryCount = 4;
// Entry names in file order; the index is the level minus one.
inline constexpr std::array<const char*, kEntryCount> kEntryNames = {"0", "1", "2", "3"};
inline constexpr size_t kAdminEntry = 0;
inline constexpr size_t kPublicEntry = 1;
inline constexpr size_t kPrivateEntry = 2;
inline constexpr size_t kShredEntry = 3;

inline constexpr const char* kUsernamePair = "username";
inline constexpr const char* kHardwarePair = "hardware";
inline constexpr const char* kSoftwarePair = "software";
// The Admin entry names each passphrase after the entry it opens, "0" to "3".

inline constexpr size_t kGeneratedKeyLength = 20;

// Four entries take a few hundred bytes; a larger file is damaged and is not parsed.
inline constexpr size_t kMaxFileBytes = size_t{1} << 20;

inline constexpr const char* kEntryCipher = "AES-256/CBC/CTS";
inline constexpr const char* kKeyHash = "SHA-256";
inline constexpr const char* kIvHash = "RIPEMD-160";
inline constexpr size_t kIvLength = 16;

}  // namespace KeyFile
