#include "engine/block.h"

#include "engine/block_buffer_pool.h"

namespace EFS {

TBlock::TBlock(uint16_t size, uint64_t number)
    : number_(number), size_(size), buffer_(BlockBuffers::Take(size, true)) {}

TBlock::TBlock(uint16_t size, uint64_t number, TToBeRead)
    : number_(number), size_(size), buffer_(BlockBuffers::Take(size, false)) {}

TBlock::TBlock(const TBlock& other)
    : flags_(other.Flags()),
      number_(other.number_),
      size_(other.size_),
      buffer_(BlockBuffers::Take(other.size_, true)) {}

TBlock::TBlock(const TBlock& other, uint8_t* buffer)
    : flags_(other.Flags()), number_(other.number_), size_(other.size_), buffer_(buffer), ownsBuffer_(false) {}

TBlock::~TBlock() {
  if (ownsBuffer_) BlockBuffers::Give(buffer_, size_);
}

void TBlock::Unpin() {
  int32_t pins = pins_.load(std::memory_order_acquire);
  while (pins > 0 && !pins_.compare_exchange_weak(pins, pins - 1, std::memory_order_acq_rel)) {
  }
}

void TBlock::BeginIO() {
  idle_.store(0, std::memory_order_release);
  SetError(beNone);
  SetFlags(bfBusy);
}

void TBlock::EndIO() {
  ClearFlags(bfBusy);
  idle_.store(1, std::memory_order_release);
  idle_.notify_all();
}

void TBlock::WaitIO() const {
  while (idle_.load(std::memory_order_acquire) == 0) idle_.wait(0, std::memory_order_acquire);
}

void TBlock::CheckError() const {
  switch (Error()) {
    case beRead:
      throw ReadErr();
    case beWrite:
      throw WriteErr();
    case beSeek:
      throw SeekErr();
    default:
      break;
  }
}

}  // namespace EFS
