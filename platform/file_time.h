#pragma once
// File times in 100-nanosecond intervals since 1601-01-01 UTC, split in two 32-bit halves.
#include <cstdint>

struct FILETIME {
  uint32_t dwLowDateTime = 0;
  uint32_t dwHighDateTime = 0;
};

// The 100-nanosecond intervals from 1601-01-01 to 1970-01-01.
inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ULL;

// Takes the engine's 32-bit time as unsigned, so a stored -1 is a date in 2106, never before 1970.
void TimeTToFileTime(uint32_t time, FILETIME& fileTime);

inline uint64_t FileTimeToUint64(const FILETIME& fileTime) {
  return (static_cast<uint64_t>(fileTime.dwHighDateTime) << 32) | fileTime.dwLowDateTime;
}
