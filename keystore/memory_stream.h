#pragma once
// A stream over a byte buffer in secure memory, for the plaintext of key-file entries.
#include "keystore/secure_bytes.h"
#include "keystore/stream.h"

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  // Reads the given bytes from their start.
  explicit TMemoryStream(SecureBytes bytes) : bytes_(std::move(bytes)) {}

  size_t Read(uint8_t* buffer, size_t count) override;
  void Write(const uint8_t* buffer, size_t count) override;
  uint64_t Remaining() const override { return bytes_.size() - position_; }

  const SecureBytes& Bytes() const { return bytes_; }

 private:
  SecureBytes bytes_;
  size_t position_ = 0;
};
