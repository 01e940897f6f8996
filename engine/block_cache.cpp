/*
 * Owns blocks by pointer, keeping them in a list in the order they were put and in a map from
 * number to list position. Looking a block up does not move it, so the oldest block is the one put
 * longest ago. Clear, Remove and DropOldest delete blocks; Get with take set hands the block to
 * the caller instead.
 */
#include "engine/block_cache.h"

namespace EFS {

TBlockCache::~TBlockCache() { Clear(); }

bool TBlockCache::Contains(uint64_t number) {
  TCritGuard guard(lock_);
  return positions_.count(number) != 0;
}

TBlock* TBlockCache::Get(bool take, uint64_t number) {
  TCritGuard guard(lock_);
  const auto found = positions_.find(number);
  if (found == positions_.end()) return nullptr;
  if (!take) return *found->second;
  const TBlockList::iterator position = found->second;
  positions_.erase(found);
  return Unlink(position);
}

TBlock* TBlockCache::GetPinned(uint64_t number) {
  TCritGuard guard(lock_);
  const auto found = positions_.find(number);
  if (found == positions_.end()) return nullptr;
  TBlock* block = *found->second;
  // Pinned under the lock, so DropOldest cannot delete the block between the lookup and the pin.
  block->Pin();
  return block;
}

void TBlockCache::Put(TBlock* block) {
  TCritGuard guard(lock_);
  const TBlockList::iterator position = blocks_.insert(blocks_.end(), block);
  positions_.emplace(block->Number(), position);
  ++count_;
}

void TBlockCache::Remove(uint64_t number) { delete Get(true, number); }

void TBlockCache::Clear() {
  TCritGuard guard(lock_);
  for (TBlock* block : blocks_) delete block;
  blocks_.clear();
  positions_.clear();
  count_ = 0;
}

uint32_t TBlockCache::Count() {
  TCritGuard guard(lock_);
  return count_;
}

uint32_t TBlockCache::DropOldest(uint32_t keep, const std::function<bool(const TBlock&)>& droppable) {
  TCritGuard guard(lock_);
  uint32_t dropped = 0;
  for (auto position = blocks_.begin(); position != blocks_.end() && count_ > keep;) {
    TBlock* block = *position;
    // Pinned blocks and those droppable refuses are passed over, so more than keep blocks can
    // remain.
    if (block->Pins() > 0 || !droppable(*block)) {
      ++position;
      continue;
    }
    // A number entered twice stays mapped to its earlier block: only that mapping goes.
    const auto found = positions_.find(block->Number());
    if (found != positions_.end() && found->second == position) positions_.erase(found);
    position = blocks_.erase(position);
    --count_;
    delete block;
    ++dropped;
  }
  return dropped;
}

std::vector<TBlock*> TBlockCache::Blocks() {
  TCritGuard guard(lock_);
  // The list is a snapshot of borrowed pointers: other calls may delete these blocks once the lock
  // is released.
  return {blocks_.begin(), blocks_.end()};
}

TBlock* TBlockCache::Unlink(TBlockList::iterator position) {
  TBlock* block = *position;
  blocks_.erase(position);
  --count_;
  return block;
}

}  // namespace EFS
