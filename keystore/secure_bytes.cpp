/*
 * Runs std::search over the bytes and reports a match when it stops before the end.
 */
#include "keystore/secure_bytes.h"

#include <algorithm>

bool ContainsBytes(std::span<const uint8_t> data, std::span<const uint8_t> pattern) {
  if (data.empty()) return false;
  return std::search(data.begin(), data.end(), pattern.begin(), pattern.end()) != data.end();
}
