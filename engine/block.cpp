#include "engine/block.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace EFS {

namespace {
uint8_t* AllocateBuffer(uint16_t size) {
  const size_t rounded = (size + kBlockBufferAlignment - 1) / kBlockBufferAlignment * kBlockBufferAlignment;
  void* memory = std::aligned_alloc(kBlockBufferAlignment, rounded ? rounded : kBlockBufferAlignment);
  if (!memory) throw std::bad_alloc();
  std::memset(memory, 0, rounded ? rounded : kBlockBufferAlignment);
  return static_cast<uint8_t*>(memory);
}
}  // namespace

TBlock::TBlock(uint16_t size, uint64_t number) : number_(number), size_(size), buffer_(AllocateBuffer(size)) {}

TBlock::TBlock(const TBlock& other)
    : flags_(other.Flags()), number_(other.number_), size_(other.size_), buffer_(AllocateBuffer(other.size_)) {}

TBlock::~TBlock() { std::free(buffer_); }

void TBlock::Unpin() {
  int32_t pins = pins_.load(std::memory_order_acquire);
  while (pins > 0 && !pins_.compare_exchange_weak(pins, pins - 1, std::memory_order_acq_rel)) {
  }
}

void TBlock::BeginIO() {
  event_.Reset();
  SetError(beNone);
  SetFlags(bfBusy);
}

void TBlock::EndIO() {
  ClearFlags(bfBusy);
  event_.Set();
}

void TBlock::CheckError() const {
  switch (Error()) {
    case beRead: throw ReadErr();
    case beWrite: throw WriteErr();
    case beSeek: throw SeekErr();
    default: break;
  }
}

}  // namespace EFS
