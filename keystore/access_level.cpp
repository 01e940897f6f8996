/*
 * Maps a level to a string literal, which callers must not free.
 */
#include "keystore/access_level.h"

const char* AccessLevelName(TAccessLevel level) {
  switch (level) {
    case TAccessLevel::Admin:
      return "Admin";
    case TAccessLevel::Public:
      return "Public";
    case TAccessLevel::Private:
      return "Private";
    case TAccessLevel::Shred:
      return "Shred";
    // Shares the final return with bytes outside the enum, such as 9.
    case TAccessLevel::Undefined:
      break;
  }
  return "Undefined";
}
