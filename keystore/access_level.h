#pragma once
// The access level a log-in reaches; one byte, as the audit log records it.
#include <cstdint>

enum class TAccessLevel : uint8_t {
  Undefined = 0,  // not logged in
  Admin = 1,
  Public = 2,
  Private = 3,
  Shred = 4,
};

// The English display name ("Undefined", "Admin", ...); callers translate it.
const char* AccessLevelName(TAccessLevel level);
