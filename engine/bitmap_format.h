#pragma once
// Layout of an allocation bitmap's image, in memory and in its stream alike: bit n is bit
// (n mod 8) of byte n / 8, so the image reads the same as little-endian 32-bit words. Every
// container depends on it.
#include <cstdint>

namespace EFS::BitmapFormat {

inline constexpr uint64_t kBitsPerWord = 32;
inline constexpr uint64_t kBytesPerWord = 4;

// The bits rounded up to whole words: 4 x ceil(bit count / 32).
inline constexpr uint64_t ByteSizeFor(uint64_t bitCount) {
  return (bitCount / kBitsPerWord + (bitCount % kBitsPerWord != 0)) * kBytesPerWord;
}

// Byte offset in the image of the word that holds bit n.
inline constexpr uint64_t WordOffsetOf(uint64_t bit) { return bit / kBitsPerWord * kBytesPerWord; }

}  // namespace EFS::BitmapFormat
