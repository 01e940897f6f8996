#include "keystore/file_stream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "keystore/stream_errors.h"

size_t TFileStream::Read(uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::read(fd_, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // the end, or an error that leaves the read short
    done += static_cast<size_t>(n);
  }
  return done;
}

void TFileStream::Write(const uint8_t* buffer, size_t count) {
  size_t done = 0;
  while (done < count) {
    const ssize_t n = ::write(fd_, buffer + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw EWriteError(errno);
    if (n == 0) throw EWriteError(ENOSPC);
    done += static_cast<size_t>(n);
  }
}

uint64_t TFileStream::Remaining() const {
  struct stat info {};
  const off_t position = ::lseek(fd_, 0, SEEK_CUR);
  if (::fstat(fd_, &info) != 0 || position < 0 || info.st_size < position) return 0;
  return static_cast<uint64_t>(info.st_size - position);
}
