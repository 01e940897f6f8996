#pragma once
// The calendar time the program stamps on files and log entries, with a seam for tests: while an
// override is set, every reading gives it instead of the system's clock.
#include <cstdint>
#include <ctime>
#include <optional>

namespace Platform {

// Seconds since 1970-01-01 UTC.
int64_t WallClockSeconds();

// Makes WallClockSeconds return seconds until the override is cleared (nullopt). For tests.
void SetWallClockOverride(std::optional<int64_t> seconds);

// The local calendar time of seconds since 1970, as the user's time zone has it; nothing when
// the system cannot tell it.
std::optional<std::tm> LocalCalendarTime(int64_t seconds);

}  // namespace Platform
