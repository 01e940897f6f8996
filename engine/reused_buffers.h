#pragma once
// Buffers of evicted blocks that still hold their old bytes, kept for new blocks that overwrite
// them whole before anybody sees them (a run written from the caller's bytes, a run read from
// the container). Those no new block took are wiped into the pool however the work ends.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/block.h"

namespace EFS {

class TReusedBuffers {
 public:
  explicit TReusedBuffers(uint16_t size) : size_(size) {}
  ~TReusedBuffers();
  TReusedBuffers(const TReusedBuffers&) = delete;
  TReusedBuffers& operator=(const TReusedBuffers&) = delete;

  // Where the eviction leaves the buffers it keeps.
  std::vector<uint8_t*>* Kept() { return &buffers_; }
  // A new block over a kept buffer, or over a zeroed one from the pool when none is left.
  std::unique_ptr<TBlock> MakeBlock(uint64_t number);
  // A block made here that was not used after all: its buffer is kept again.
  void TakeBack(std::unique_ptr<TBlock> block);

 private:
  uint16_t size_;
  std::vector<uint8_t*> buffers_;
};

}  // namespace EFS
