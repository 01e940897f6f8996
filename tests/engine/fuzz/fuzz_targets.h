#pragma once
// The fuzz targets. Each reads an input as damage to one structure of the base container (its
// superblocks, bitmaps, journal area, an inode record, the extent lists of a file, or a
// directory file), mounts the damaged container, lists every folder and reads every file, and
// unmounts. Every input must end in a completed run or in an EFException; anything else (a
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

// True when the damaged container mounted and was read through without an error; false when
// the engine refused it with an EFException.
bool RunFuzzInput(const TFuzzTarget& target, std::span<const uint8_t> input);

}  // namespace EFS::Testing
