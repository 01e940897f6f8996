#pragma once
// The fixed-size array of blocks that holds a whole file system. It moves bytes and knows
// nothing of encryption: its owner opens and closes it; while a file system is mounted only
// the I/O scheduler's transfer threads position, read and write it.
#include <cstdint>

#include "engine/efexception.h"
#include "platform/wide_string.h"

namespace EFS {

class TBlock;

class IContainer {
 public:
  class Err : public EFException {
   public:
    using EFException::EFException;
  };
  class MountErr : public Err {
   public:
    using Err::Err;
  };
  class ReadErr : public Err {
   public:
    using Err::Err;
  };
  class WriteErr : public Err {
   public:
    using Err::Err;
  };
  // Size queries and positioning.
  class SeekErr : public Err {
   public:
    using Err::Err;
  };

  // Open modes of Mount.
  static constexpr uint16_t kModeReadWrite = 2;

  virtual void SetOption1(uint32_t word) = 0;
  virtual void SetOption2(uint32_t word) = 0;
  // Opens an existing container for this opener alone: read-write for kModeReadWrite, read-only otherwise.
  virtual void Mount(uint16_t mode, const WideString& path) = 0;
  virtual void Close() = 0;
  virtual int64_t GetSize() = 0;
  // Transfers at the current position and advances it. A transfer that moves fewer bytes
  // than asked fails like any other.
  virtual void ReadBlock(TBlock& block) = 0;
  virtual void Read(void* buffer, uint32_t count) = 0;
  virtual void WriteBlock(const TBlock& block) = 0;
  virtual void Write(const void* buffer, uint32_t count) = 0;
  virtual void Seek(int64_t offset) = 0;
  // Reads at offset. Where ConcurrentReads holds, this leaves the position alone and may run
  // on several threads at once, beside one other transfer; otherwise it seeks and reads.
  virtual bool ConcurrentReads() const { return false; }
  virtual void ReadAt(void* buffer, uint32_t count, int64_t offset) {
    Seek(offset);
    Read(buffer, count);
  }
  // Transfers at block number x block size, leaving the position alone. The block's I/O ends
  // (and a read's block is pinned off and marked valid) when WaitForIO runs the completions;
  // a failed transfer leaves its error code on the block.
  virtual void ReadBlockAsync(TBlock& block) = 0;
  virtual void WriteBlockAsync(TBlock& block) = 0;
  virtual void WaitForIO() = 0;

 protected:
  // The owner destroys the concrete container.
  ~IContainer() = default;
};

}  // namespace EFS
