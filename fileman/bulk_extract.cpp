/*
 * Keeps the first chunk of the next step's file in memory, read before that step begins.
 * StepStarts fixes the position that ReadAheadNext counts from, and TakeFirstChunk hands the bytes
 * over if the source path matches.
 */
#include "fileman/bulk_extract.h"

#include <cstring>

#include "engine/efstream.h"

TBulkExtract::TBulkExtract(EFS::TEFilesystem& safe, const std::vector<TFileOperation>& steps, size_t chunkBytes)
    : safe_(safe), steps_(steps), chunk_(chunkBytes) {}

void TBulkExtract::StepStarts(const TFileOperation& step) {
  // The driver hands out the elements of the list themselves.
  current_ = static_cast<size_t>(&step - steps_.data());
}

void TBulkExtract::ReadAheadNext() noexcept {
  const size_t next = current_ + 1;
  if (next >= steps_.size() || (held_ && heldSource_ == steps_[next].Source)) return;
  // Dropped before the buffer is overwritten, so a read that fails halfway can't leave the old
  // path paired with new bytes.
  held_ = false;
  try {
    const WideString& source = steps_[next].Source;
    if (safe_.GetAttributes(source) & (EFS::eaDirectory | EFS::eaSecured)) return;
    EFS::TEFStream stream(source, EFS::TEFStream::fmOpenRead, &safe_);
    heldCount_ = static_cast<uint64_t>(stream.Read(chunk_.Data(), static_cast<int32_t>(chunk_.Size())));
    heldSource_ = source;
    held_ = true;
  } catch (...) {
    held_ = false;  // the step reads the file itself and meets the failure there
  }
}

bool TBulkExtract::TakeFirstChunk(const WideString& source, uint8_t* buffer, uint64_t& count) {
  if (!held_ || heldSource_ != source) return false;
  // A held chunk serves one taker; asking again for the same source returns false.
  held_ = false;
  std::memcpy(buffer, chunk_.Data(), heldCount_);
  count = heldCount_;
  return true;
}
