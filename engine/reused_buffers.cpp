/*
 * Hands the buffers of evicted blocks to new ones, the last kept first, and gives the leftovers to
 * the BlockBuffers pool.
 */
#include "engine/reused_buffers.h"

#include "engine/block_buffer_pool.h"

namespace EFS {

TReusedBuffers::~TReusedBuffers() {
  for (uint8_t* buffer : buffers_) BlockBuffers::Give(buffer, size_);
}

std::unique_ptr<TBlock> TReusedBuffers::MakeBlock(uint64_t number) {
  uint8_t* buffer = nullptr;
  if (buffers_.empty()) {
    buffer = BlockBuffers::Take(size_, false);
  } else {
    buffer = buffers_.back();
    buffers_.pop_back();
  }
  try {
    return std::make_unique<TBlock>(size_, number, buffer, TBlock::TReused{});
  } catch (...) {
    BlockBuffers::Give(buffer, size_);
    throw;
  }
}

void TReusedBuffers::TakeBack(std::unique_ptr<TBlock> block) {
  // Reserving first means a failed allocation throws while the block still owns its buffer.
  buffers_.reserve(buffers_.size() + 1);
  if (uint8_t* buffer = block->ReleaseBuffer()) buffers_.push_back(buffer);
}

}  // namespace EFS
