// The block manager's writes of long runs of whole blocks that the cache does not hold: a large
// file written from start to end. Such blocks need neither a read nor zeros first, and their old
// contents are of no use to anybody, so they are made at once over the buffers of the blocks
// evicted for them and handed to the scheduler as one run, without waiting for an eviction sweep
// to find them dirty.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/block_manager.h"
#include "engine/io_scheduler.h"
#include "engine/reused_buffers.h"
#include "engine/streaming_copy.h"

namespace EFS {

uint32_t TBlockManager::TakeIntoUse(uint64_t first, uint32_t count) {
  TBlockBitmap* bitmap = blockBitmap_.get();
  if (!bitmap) return count;
  for (uint32_t i = 0; i < count; ++i) {
    if (bitmap->TestBit(first + i)) continue;
    if (!bitmap->SetBit(first + i)) return i;
    RecordAllocation(first + i);
  }
  return count;
}

uint32_t TBlockManager::WriteUncachedRun(uint64_t first, const uint8_t* source, uint32_t count) {
  {
    TCritGuard guard(cacheLock_);
    uint32_t uncached = 0;
    while (uncached < count && !lruIndex_.contains(first + uncached)) ++uncached;
    count = uncached;
  }
  count = TakeIntoUse(first, count);
  if (count == 0) return 0;
  const uint16_t size = BlockSize();
  TReusedBuffers reused(size);
  reused.Kept()->reserve(count);
  MakeRoom(count, nullptr, reused.Kept());
  // Filled before they enter the cache: nobody ever sees the old bytes of a reused buffer.
  std::vector<std::unique_ptr<TBlock>> made;
  made.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    made.push_back(reused.MakeBlock(first + i));
    StreamingCopy(made.back()->Buffer(), source + size_t{i} * size, size);
    made.back()->SetFlags(bfDirty | bfValid);
  }
  // The copies are in memory before the blocks are handed to the cache and the cipher workers.
  StreamingCopyFence();
  std::vector<TBlock*> run;
  run.reserve(count);
  {
    TCritGuard guard(cacheLock_);
    for (std::unique_ptr<TBlock>& block : made) {
      const uint64_t number = block->Number();
      // Another thread may have entered it since: the run ends before it.
      if (lruIndex_.contains(number)) break;
      fresh_.erase(number);
      block->Pin();
      lruIndex_.emplace(number, lru_.insert(lru_.end(), block.get()));
      ++lruCount_;
      run.push_back(block.release());
    }
  }
  try {
    Submit(run, ioWrite);
  } catch (...) {
    // Left dirty in the cache, for a later sweep to write.
    for (TBlock* block : run) block->Unpin();
    throw;
  }
  for (TBlock* block : run) block->Unpin();
  return static_cast<uint32_t>(run.size());
}

}  // namespace EFS
