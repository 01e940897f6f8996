/*
 * Converts seconds to file time in 64 bits, as 32 would overflow from 430 seconds on.
 */
#include "platform/file_time.h"

void TimeTToFileTime(uint32_t time, FILETIME& fileTime) {
  const uint64_t value = static_cast<uint64_t>(time) * 10000000ULL + kFileTimeUnixEpoch;
  fileTime.dwLowDateTime = static_cast<uint32_t>(value);
  fileTime.dwHighDateTime = static_cast<uint32_t>(value >> 32);
}
