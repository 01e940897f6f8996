#pragma once
// The fuzz targets. Each reads an input as damage to one structure of the base container (its
// superblocks, bitmaps, journal area, an inode record, the extent lists of a file, or a
// directory file), mounts the damaged container, lists every folder and reads every file, then
// changes what it found (writes, cuts, a new file moved in, removals), unmounts, and mounts and
// reads what that left. Every step must end in success or in an EFException; anything else (a
// crash, a hang, an unbounded allocation, another exception, a sanitizer report) is a fault.
#include <cstdint>
#include <span>
#include <string_view>

namespace EFS::Testing {

class TMemoryContainer;

struct TFuzzTarget {
  std::string_view Name;
  void (*Damage)(TMemoryContainer& container, std::span<const uint8_t> input);
};

std::span<const TFuzzTarget> FuzzTargets();
// Null for an unknown name.
const TFuzzTarget* FindFuzzTarget(std::string_view name);

// True when the damaged container mounted, was read through and unmounted without an error;
// false when the engine refused it somewhere with an EFException.
bool RunFuzzInput(const TFuzzTarget& target, std::span<const uint8_t> input);

}  // namespace EFS::Testing
