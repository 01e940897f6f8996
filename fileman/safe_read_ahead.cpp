/*
 * Moves asked_ forward through the steps and never back, so a file already asked for is not asked
 * for again by a later call.
 */
#include "fileman/safe_read_ahead.h"

#include <algorithm>

#include "engine/efexception.h"
#include "engine/efilesystem.h"

uint64_t TSafeReadAhead::Wanted(const TFileOperation& step) {
  if (step.Attributes & EFS::eaDirectory) return 0;
  return step.Size <= kLargestFile ? step.Size : 0;
}

void TSafeReadAhead::Before(size_t index) {
  if (!filesystem_) return;
  uint64_t ahead = 0;
  // Files asked for earlier still count against the limit: with 3.5 MiB of them ahead, a 1 MiB
  // file makes 4.5, over 4 MiB, and waits for a later call.
  for (size_t i = index + 1; i < std::min(asked_, steps_.size()); ++i) ahead += Wanted(steps_[i]);
  const size_t end = std::min(steps_.size(), index + 1 + kFilesAhead);
  for (asked_ = std::max(asked_, index + 1); asked_ < end; ++asked_) {
    const uint64_t bytes = Wanted(steps_[asked_]);
    if (ahead + bytes > kBytesAhead) return;
    ahead += bytes;
    if (bytes == 0) continue;
    // Only a hint: a file that cannot be read reports that when its own step reads it.
    try {
      filesystem_->StartReading(steps_[asked_].Source, bytes);
    } catch (const EFS::EFException&) {
    }
  }
}
