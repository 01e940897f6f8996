#pragma once
// The clock the benchmarks time their work with, and rates in MiB/s.
#include <chrono>
#include <cstdint>
#include <functional>

namespace Bench {

using Clock = std::chrono::steady_clock;

inline constexpr double kMiB = 1024.0 * 1024.0;

inline double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Seconds that work takes.
inline double Timed(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return Seconds(start);
}

inline double MiBPerSecond(uint64_t bytes, double seconds) { return bytes / kMiB / seconds; }

}  // namespace Bench
