#pragma once
// A stream over an open file descriptor, from its current offset. The descriptor stays the
// caller's.
#include "keystore/stream.h"

class TFileStream : public TStream {
 public:
  explicit TFileStream(int fd) : fd_(fd) {}

  size_t Read(uint8_t* buffer, size_t count) override;
  void Write(const uint8_t* buffer, size_t count) override;
  uint64_t Remaining() const override;

 private:
  int fd_;
};
