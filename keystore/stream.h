#pragma once
// A sequence of bytes read or written from a position onwards: a memory buffer or an open file.
#include <cstddef>
#include <cstdint>

class TStream {
 public:
  virtual ~TStream() = default;

  // Reads up to count bytes and returns how many it read; fewer only at the end of the stream.
  virtual size_t Read(uint8_t* buffer, size_t count) = 0;
  // Stores all count bytes or raises EWriteError.
  virtual void Write(const uint8_t* buffer, size_t count) = 0;
  // The bytes between the position and the end.
  virtual uint64_t Remaining() const = 0;
};
