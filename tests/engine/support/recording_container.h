#pragma once
// A memory container that keeps every write made to it, so that a test can rebuild the image
// as a power cut after any write would have left it: the writes before the cut, and of the
// write at the cut (torn) only its first bytes.
#include <cstdint>
#include <mutex>
#include <vector>

#include "memory_container.h"

namespace EFS::Testing {

class TRecordingContainer final : public TMemoryContainer {
 public:
  struct TWrite {
    uint64_t Offset;
    std::vector<uint8_t> Bytes;
  };

  explicit TRecordingContainer(std::vector<uint8_t> image);

  // Forgets the writes so far: later images are rebuilt from the image as it is now. Call it
  // while nothing writes.
  void StartRecording();
  size_t WriteCount() const;
  std::vector<TWrite> Writes() const;
  // The image after the first writes recorded, plus the first tornBytes bytes of the next one.
  std::vector<uint8_t> ImageAfter(size_t writes, size_t tornBytes = 0) const;

 private:
  void Written(uint64_t offset, const uint8_t* bytes, uint32_t count) override;

  mutable std::mutex logMutex_;
  std::vector<uint8_t> baseline_;
  std::vector<TWrite> writes_;
};

}  // namespace EFS::Testing
