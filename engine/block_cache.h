#pragma once
// A small lockable set of blocks keyed by block number, in insertion order. The blocks in it
// belong to it: Remove, Clear and the destructor destroy them. Every operation takes the
// cache's own lock, so one cache may be used from several threads at once.
#include <cstdint>
#include <functional>
#include <list>
#include <unordered_map>
#include <vector>

#include "engine/block.h"
#include "engine/eflocks.h"

namespace EFS {

class TBlockCache {
 public:
  TBlockCache() = default;
  ~TBlockCache();
  TBlockCache(const TBlockCache&) = delete;
  TBlockCache& operator=(const TBlockCache&) = delete;

  bool Contains(uint64_t number);
  // The block of that number, or null; with take, it leaves the cache and passes to the caller.
  TBlock* Get(bool take, uint64_t number);
  // The block of that number, pinned before the cache's lock is left, or null: no thread that
  // respects pins can free it between the look-up and the pin.
  TBlock* GetPinned(uint64_t number);
  // Appends the block. A number already present stays mapped to the earlier block; the new
  // one is still kept and counted.
  void Put(TBlock* block);
  // Takes out and destroys the block of that number, if any.
  void Remove(uint64_t number);
  // Destroys every block.
  void Clear();
  uint32_t Count();
  // Destroys the oldest unpinned blocks the predicate allows until at most keep are left or none
  // is allowed; the predicate runs under the cache's lock. Returns how many went.
  uint32_t DropOldest(uint32_t keep, const std::function<bool(const TBlock&)>& droppable);
  // The blocks in insertion order, as they are now.
  std::vector<TBlock*> Blocks();

 private:
  using TBlockList = std::list<TBlock*>;

  TBlock* Unlink(TBlockList::iterator position);

  TBlockList blocks_;
  std::unordered_map<uint64_t, TBlockList::iterator> positions_;
  uint32_t count_ = 0;
  TCritSection lock_;
};

}  // namespace EFS
