/*
 * Reads the time from the system clock, or from an override kept in two atomics, and breaks
 * seconds down into local calendar fields.
 */
#include "platform/wall_clock.h"

#include <atomic>
#include <chrono>

namespace Platform {

namespace {

std::atomic<bool> overridden{false};
std::atomic<int64_t> overrideSeconds{0};

}  // namespace

int64_t WallClockSeconds() {
  if (overridden.load()) return overrideSeconds.load();
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void SetWallClockOverride(std::optional<int64_t> seconds) {
  // The seconds go in before the flag, so a reader that sees the flag newly raised finds its value
  // already stored.
  if (seconds) overrideSeconds.store(*seconds);
  overridden.store(seconds.has_value());
}

std::optional<std::tm> LocalCalendarTime(int64_t seconds) {
  const std::time_t time = static_cast<std::time_t>(seconds);
  std::tm local{};
  if (::localtime_r(&time, &local) == nullptr) return std::nullopt;
  return local;
}

}  // namespace Platform
