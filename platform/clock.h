#pragma once
// Monotonic time, the stand-in for the system's tick counter.
#include <chrono>
#include <cstdint>

namespace Platform {

using Clock = std::chrono::steady_clock;

// Milliseconds since an arbitrary start, wrapping at 2^32 like a tick counter.
inline uint32_t TickCount() {
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count());
}

}  // namespace Platform
