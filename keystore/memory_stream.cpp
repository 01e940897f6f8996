/*
 * Reading and writing share one position, so a Read after a Write continues behind the written
 * bytes.
 */
#include "keystore/memory_stream.h"

#include <algorithm>
#include <cstring>

size_t TMemoryStream::Read(uint8_t* buffer, size_t count) {
  // The position never passes the end, so this subtraction cannot wrap.
  const size_t available = std::min<size_t>(count, bytes_.size() - position_);
  if (available) std::memcpy(buffer, bytes_.data() + position_, available);
  position_ += available;
  return available;
}

void TMemoryStream::Write(const uint8_t* buffer, size_t count) {
  // Grows only for bytes past the end: writing 5 at position 4 of 6 resizes to 9.
  if (position_ + count > bytes_.size()) bytes_.resize(position_ + count);
  if (count) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
}
