#pragma once
// The disk limit: raw transfers to and from a file opened as the container opens its own,
// unbuffered (O_DIRECT) and written through (O_DSYNC), with nothing of the engine around them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/aligned_buffer.h"

namespace Bench {

// Fills the buffer with a pattern of bytes for transfers of the size and returns it: on large
// pages and mapped apart from the heap, as the engine's transfer buffers are, so the probes
// leave nothing resident behind them. Raises std::bad_alloc when the system has no memory.
uint8_t* FilledTransferBuffer(EFS::TAlignedBuffer& buffer, size_t bytes);

enum class TRawOpen {
  Existing,  // the file must be there and take O_DIRECT
  // Made anew, and only written through where its file system refuses O_DIRECT, as the
  // container then opens its file.
  Fresh,
};

// Moves a whole number of transfers of one size, from and into one aligned buffer.
class TRawFile {
 public:
  // Where the file does not open, IsOpen() is false and errno tells why.
  TRawFile(const std::string& path, TRawOpen open, size_t transfer);
  ~TRawFile();
  TRawFile(const TRawFile&) = delete;
  TRawFile& operator=(const TRawFile&) = delete;

  bool IsOpen() const { return handle_ >= 0; }
  // Seconds the transfers of bytes from offset take; none where one of them falls short.
  std::optional<double> Write(uint64_t offset, uint64_t bytes);
  std::optional<double> Read(uint64_t offset, uint64_t bytes);

 private:
  std::optional<double> Move(bool write, uint64_t offset, uint64_t bytes);

  size_t transfer_;
  EFS::TAlignedBuffer buffer_;
  int handle_ = -1;
};

enum class TRawPasses { Write, WriteAndRead };

enum class TRawTarget {
  NewBlocks,  // the timed writes also allocate the file's blocks
  // The file is written once before the timed writes, which then overwrite blocks the disk has
  WrittenBlocks,
};

struct TRawRates {
  double write = 0;  // MiB/s; 0 where it could not be measured
  double read = 0;   // 0 also where it was not asked for
};

// Writes bytes to a fresh file at path, reads them back where asked, and removes the file.
TRawRates RawDiskRates(const std::string& path, uint64_t bytes, size_t transfer, TRawPasses passes,
                       TRawTarget target = TRawTarget::NewBlocks);

}  // namespace Bench
