#include "engine/block_buffer_pool.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "engine/block.h"

namespace EFS::BlockBuffers {

namespace {

// One-page buffers come from slabs of this many, which are never given back: the pool then
// holds as many as were ever in use at once. Taken one at a time from the allocator, they would
// lie among the small objects the engine allocates beside them, and memory freed between those
// would stay with the process after the blocks are gone.
constexpr size_t kSlabBuffers = 64;

size_t Rounded(uint16_t size) {
  const size_t rounded = (size + kBlockBufferAlignment - 1) / kBlockBufferAlignment * kBlockBufferAlignment;
  return rounded ? rounded : kBlockBufferAlignment;
}

struct TPool {
  std::mutex lock;
  std::vector<uint8_t*> kept;
};

// Never destroyed: blocks may still be given back while the program's statics go.
TPool& Pool() {
  static TPool* const pool = new TPool;
  return *pool;
}

// Under the pool's lock: a new slab's buffers join the kept ones. Fresh pages from the system
// are zeros, as kept buffers are.
void AddSlab(TPool& pool) {
  auto* slab = static_cast<uint8_t*>(std::aligned_alloc(kBlockBufferAlignment, kSlabBuffers * kBlockBufferAlignment));
  if (!slab) throw std::bad_alloc();
  std::memset(slab, 0, kSlabBuffers * kBlockBufferAlignment);
  pool.kept.reserve(pool.kept.size() + kSlabBuffers);
  for (size_t i = kSlabBuffers; i-- > 0;) pool.kept.push_back(slab + i * kBlockBufferAlignment);
}

}  // namespace

uint8_t* Take(uint16_t size, bool zeroed) {
  const size_t bytes = Rounded(size);
  if (bytes == kBlockBufferAlignment) {
    TPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    if (pool.kept.empty()) AddSlab(pool);
    // Kept buffers were wiped when they came back: they are zeros already.
    uint8_t* buffer = pool.kept.back();
    pool.kept.pop_back();
    return buffer;
  }
  uint8_t* buffer = static_cast<uint8_t*>(std::aligned_alloc(kBlockBufferAlignment, bytes));
  if (!buffer) throw std::bad_alloc();
  if (zeroed) std::memset(buffer, 0, bytes);
  return buffer;
}

void Give(uint8_t* buffer, uint16_t size) {
  if (!buffer) return;
  // A block buffer held a block's clear data: none of it stays behind, kept or freed.
  explicit_bzero(buffer, Rounded(size));
  if (Rounded(size) == kBlockBufferAlignment) {
    TPool& pool = Pool();
    std::lock_guard<std::mutex> guard(pool.lock);
    pool.kept.push_back(buffer);
    return;
  }
  std::free(buffer);
}

}  // namespace EFS::BlockBuffers
