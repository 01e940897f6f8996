#pragma once
// Integers of the engine's on-disk structures are little-endian; they are read and written
// byte by byte, never by casting a structure over a buffer.
#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace EFS {

template <typename T>
inline T LoadLittleEndian(const uint8_t* in) {
  static_assert(std::is_unsigned_v<T>);
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(static_cast<T>(in[i]) << (8 * i));
  return value;
}

template <typename T>
inline void StoreLittleEndian(uint8_t* out, T value) {
  static_assert(std::is_unsigned_v<T>);
  for (size_t i = 0; i < sizeof(T); ++i) out[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace EFS
