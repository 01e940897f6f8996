#pragma once
// One container block in memory: its number, its buffer and the state the block manager,
// the journal and the I/O scheduler share about it.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/efexception.h"

namespace EFS {

enum TBlockFlags : uint32_t {
  bfDirty = 0x01,         // changed since it was last written
  bfBusy = 0x02,          // I/O in progress
  bfValid = 0x04,         // the buffer holds the block's data
  bfKeep = 0x08,          // never evicted
  bfEncrypted = 0x10,     // the buffer holds ciphertext
  bfWriteThrough = 0x20,  // a write of this block is waited for
  bfPlain = 0x40,         // stored without encryption
};

enum TBlockError : uint32_t {
  beNone = 0,
  beRead = 1,
  beWrite = 2,
  beSeek = 3,
};

// Block buffers are aligned for unbuffered container I/O.
inline constexpr size_t kBlockBufferAlignment = 4096;

class TBlock {
 public:
  class Err : public EFIntegrityException {
   public:
    using EFIntegrityException::EFIntegrityException;
  };
  class ReadErr : public Err {
   public:
    ReadErr() : Err(u"Failed to read block!") {}
  };
  class WriteErr : public Err {
   public:
    WriteErr() : Err(u"Failed to write block!") {}
  };
  class SeekErr : public Err {
   public:
    SeekErr() : Err(u"Failed to seek to block address!") {}
  };

  // A new block with a zeroed buffer, so no process memory can ever reach the container.
  TBlock(uint16_t size, uint64_t number);
  // A new block whose buffer a read fills before anybody sees it: not zeroed. Should the read
  // fail, the block must be dropped unseen.
  struct TToBeRead {};
  TBlock(uint16_t size, uint64_t number, TToBeRead);
  // A new block over a buffer taken from an evicted block, whose old bytes the caller overwrites
  // whole before any reader sees the block; it owns the buffer from then on.
  struct TReused {};
  TBlock(uint16_t size, uint64_t number, uint8_t* buffer, TReused);
  // Same number, size and flags; error and pins zero; its own zeroed buffer and its own event.
  TBlock(const TBlock& other);
  // The same over a buffer it does not own: the caller keeps buffer alive for the block's life.
  TBlock(const TBlock& other, uint8_t* buffer);
  TBlock& operator=(const TBlock&) = delete;
  ~TBlock();

  uint32_t Flags() const { return flags_.load(std::memory_order_acquire); }
  bool HasFlag(uint32_t flag) const { return (Flags() & flag) != 0; }
  void SetFlags(uint32_t flags) { flags_.fetch_or(flags, std::memory_order_acq_rel); }
  void ClearFlags(uint32_t flags) { flags_.fetch_and(~flags, std::memory_order_acq_rel); }

  int32_t Pins() const { return pins_.load(std::memory_order_acquire); }
  void Pin() { pins_.fetch_add(1, std::memory_order_acq_rel); }
  void Unpin();

  // A new transfer starts: the event is reset, the block is busy and the last transfer's error is forgotten.
  void BeginIO();
  void EndIO();
  // Waits until no transfer of the block is under way.
  void WaitIO() const;
  bool IsIdle() const { return idle_.load(std::memory_order_acquire) != 0; }

  uint32_t Error() const { return error_.load(std::memory_order_acquire); }
  void SetError(uint32_t code) { error_.store(code, std::memory_order_release); }
  // Raises the error class of the last failed transfer, if any.
  void CheckError() const;

  uint64_t Number() const { return number_; }
  uint16_t Size() const { return size_; }
  uint8_t* Buffer() { return buffer_; }
  // Hands the owned buffer, old bytes and all, to a block that overwrites it whole; the block is
  // then only destroyed.
  uint8_t* ReleaseBuffer();
  const uint8_t* Buffer() const { return buffer_; }

 private:
  std::atomic<uint32_t> flags_{0};
  std::atomic<uint32_t> error_{beNone};
  std::atomic<int32_t> pins_{0};
  uint64_t number_;
  uint16_t size_;
  // The block's I/O event, set while no transfer is under way. A waiter may destroy the block
  // as soon as it sees the event set: the wake-up that follows touches no memory of the block
  // (the locks and condition variables of the wake-ups are shared by all blocks, see block.cpp).
  std::atomic<uint32_t> idle_{1};
  uint8_t* buffer_;
  bool ownsBuffer_ = true;
};

// The engine's owning byte array for temporary buffers, zeroed when made.
class auto_array {
 public:
  explicit auto_array(size_t size) : data_(new uint8_t[size]()), size_(size) {}
  ~auto_array() { delete[] data_; }
  auto_array(const auto_array&) = delete;
  auto_array& operator=(const auto_array&) = delete;

  uint8_t* get() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_;
  size_t size_;
};

}  // namespace EFS
