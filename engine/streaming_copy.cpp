/*
 * Copies whole 64-byte lines with SSE2 non-temporal stores, and uses memcpy for other destinations
 * or lengths and in builds without SSE2.
 */
#include "engine/streaming_copy.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace EFS {

#if defined(__SSE2__)

namespace {

constexpr size_t kLine = 64;

// The stream stores need an aligned destination, while the source may lie anywhere. 4096 bytes
// pass as 64 lines; 100 bytes do not, as 36 are left over.
bool Streamable(const uint8_t* destination, size_t bytes) {
  return reinterpret_cast<uintptr_t>(destination) % kLine == 0 && bytes % kLine == 0;
}

}  // namespace

void StreamingCopy(uint8_t* destination, const uint8_t* source, size_t bytes) {
  if (!Streamable(destination, bytes)) {
    std::memcpy(destination, source, bytes);
    return;
  }
  for (size_t at = 0; at < bytes; at += kLine) {
    const auto* from = reinterpret_cast<const __m128i*>(source + at);
    auto* to = reinterpret_cast<__m128i*>(destination + at);
    const __m128i a = _mm_loadu_si128(from);
    const __m128i b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2);
    const __m128i d = _mm_loadu_si128(from + 3);
    _mm_stream_si128(to, a);
    _mm_stream_si128(to + 1, b);
    _mm_stream_si128(to + 2, c);
    _mm_stream_si128(to + 3, d);
  }
}

// Non-temporal stores are weakly ordered, so another thread could otherwise see a later flag
// before the copied bytes.
void StreamingCopyFence() { _mm_sfence(); }

#else

void StreamingCopy(uint8_t* destination, const uint8_t* source, size_t bytes) {
  std::memcpy(destination, source, bytes);
}

void StreamingCopyFence() {}

#endif

}  // namespace EFS
