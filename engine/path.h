#pragma once
// Paths inside the safe: UTF-16, '/' separated ('\' accepted on input), absolute from "/".
#include <cstdint>
#include <string_view>

#include "platform/wide_string.h"

namespace EFS {

// The two joined by exactly one '/' when needed; no normalising.
WideString JoinPath(const WideString& first, const WideString& second);
// '/' separators and no empty components; a relative path stays relative.
WideString NormalizePath(const WideString& path);
// Normalised with "." and ".." resolved; ".." never climbs above the root of an absolute path.
WideString CanonicalPath(const WideString& path);
// The last component; empty for "/" and for the empty path.
WideString PathFileName(const WideString& path);
// The path without its last component; "/" for a component below the root.
WideString PathDirName(const WideString& path);

// h = 31 * h + c over the UTF-16 units, unsigned 32-bit.
uint32_t WstringHash(std::u16string_view key);

// Hash and equality for unordered containers keyed by wide strings.
struct WstringHasher {
  size_t operator()(std::u16string_view key) const { return WstringHash(key); }
};

}  // namespace EFS
