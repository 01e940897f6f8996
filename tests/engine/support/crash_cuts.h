#pragma once
// The power cuts a crash test tries: after every write the recording holds, and within each
// write longer than a sector, after its first sector and after its first half.
#include <cstddef>
#include <vector>

#include "recording_container.h"

namespace EFS::Testing {

struct TCut {
  size_t Writes;     // complete writes before the cut
  size_t TornBytes;  // bytes of the next write that reached the container
};

std::vector<TCut> EveryCut(const TRecordingContainer& recording);

}  // namespace EFS::Testing
