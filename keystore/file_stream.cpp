/*
 * Hands each call to the platform's functions for the descriptor's current position; a non-zero
 * result from a write becomes an EWriteError with that number.
 */
#include "keystore/file_stream.h"

#include <cerrno>

#include "keystore/stream_errors.h"
#include "platform/host_file.h"

size_t TFileStream::Read(uint8_t* buffer, size_t count) { return Platform::ReadAtPosition(fd_, buffer, count); }

void TFileStream::Write(const uint8_t* buffer, size_t count) {
  if (const int error = Platform::WriteAtPosition(fd_, buffer, count)) throw EWriteError(error);
}

uint64_t TFileStream::Remaining() const { return Platform::BytesAfterPosition(fd_); }
