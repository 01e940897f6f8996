/*
 * Logs each write as it reaches the image, and rebuilds earlier images by replaying that log over
 * a baseline copy. A lock of its own guards the log and baseline.
 */
#include "recording_container.h"

#include <algorithm>
#include <cstring>

namespace EFS::Testing {

// The base class is initialized first, so it reads the image before the move empties it.
TRecordingContainer::TRecordingContainer(std::vector<uint8_t> image)
    : TMemoryContainer(image), baseline_(std::move(image)) {}

void TRecordingContainer::StartRecording() {
  // Taken before the log's lock: Written locks the log while the image's lock is held, so the
  // opposite order here could deadlock.
  std::vector<uint8_t> image = Image();
  std::lock_guard<std::mutex> guard(logMutex_);
  baseline_ = std::move(image);
  writes_.clear();
}

size_t TRecordingContainer::WriteCount() const {
  std::lock_guard<std::mutex> guard(logMutex_);
  return writes_.size();
}

std::vector<TRecordingContainer::TWrite> TRecordingContainer::Writes() const {
  std::lock_guard<std::mutex> guard(logMutex_);
  return writes_;
}

// With five writes logged, ImageAfter(2, 512) applies writes 0 and 1 whole and the first 512 bytes
// of write 2. Counts past the end of the log or of the torn write are cut to fit.
std::vector<uint8_t> TRecordingContainer::ImageAfter(size_t writes, size_t tornBytes) const {
  std::lock_guard<std::mutex> guard(logMutex_);
  std::vector<uint8_t> image = baseline_;
  const size_t complete = std::min(writes, writes_.size());
  for (size_t i = 0; i < complete; ++i) {
    std::memcpy(image.data() + writes_[i].Offset, writes_[i].Bytes.data(), writes_[i].Bytes.size());
  }
  if (complete < writes_.size() && tornBytes > 0) {
    const TWrite& torn = writes_[complete];
    std::memcpy(image.data() + torn.Offset, torn.Bytes.data(), std::min(tornBytes, torn.Bytes.size()));
  }
  return image;
}

void TRecordingContainer::Written(uint64_t offset, const uint8_t* bytes, uint32_t count) {
  std::lock_guard<std::mutex> guard(logMutex_);
  writes_.push_back({offset, std::vector<uint8_t>(bytes, bytes + count)});
}

}  // namespace EFS::Testing
