/*
 * Lists the cuts in the order of the recorded writes, ending with the one where all of them
 * arrived.
 */
#include "crash_cuts.h"

namespace EFS::Testing {

std::vector<TCut> EveryCut(const TRecordingContainer& recording) {
  constexpr size_t kSector = 512;
  std::vector<TCut> cuts;
  const std::vector<TRecordingContainer::TWrite> writes = recording.Writes();
  for (size_t i = 0; i < writes.size(); ++i) {
    cuts.push_back({i, 0});
    const size_t bytes = writes[i].Bytes.size();
    // A 4096-byte write is cut after 0, 512 and 2048 bytes; one of 1024 only after 0 and 512,
    // which is already its half.
    if (bytes > kSector) cuts.push_back({i, kSector});
    if (bytes > 2 * kSector) cuts.push_back({i, bytes / 2});
  }
  cuts.push_back({writes.size(), 0});
  return cuts;
}

}  // namespace EFS::Testing
