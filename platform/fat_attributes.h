#pragma once
// The hidden and system marks of files in the data folder. Only a FAT (vfat) file system keeps
// them; everywhere else they have no meaning and are left out.
#include <cstdint>

namespace Platform {

// The attribute bits as FAT stores them, the same values as the Windows file attributes.
inline constexpr uint32_t kFatHidden = 0x02;
inline constexpr uint32_t kFatSystem = 0x04;

// Adds the given bits to the attributes of an open file, best effort. False when the file system
// keeps no FAT attributes or refuses the change; the file is unchanged then.
bool AddFatAttributes(int fd, uint32_t attributes);

}  // namespace Platform
