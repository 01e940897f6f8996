// The block manager's least-recently-used block cache: fetching, releasing, eviction and
// write-back of blocks.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/block_manager.h"
#include "engine/efilesystem_errors.h"
#include "engine/io_scheduler.h"

namespace EFS {

uint32_t TBlockManager::Quota() const {
  const size_t quota = settings_.CacheBudget / BlockSize();
  return quota > 0 ? static_cast<uint32_t>(quota) : 1;
}

bool TBlockManager::IsCached(uint64_t number) {
  TCritGuard guard(cacheLock_);
  return lruIndex_.contains(number);
}

uint32_t TBlockManager::CachedBlockCount() {
  TCritGuard guard(cacheLock_);
  return lruCount_;
}

TBlock* TBlockManager::FindCached(uint64_t number) {
  const auto found = lruIndex_.find(number);
  return found == lruIndex_.end() ? nullptr : *found->second;
}

TBlock* TBlockManager::GetCachedBlock(uint64_t number) {
  TBlock* block = nullptr;
  {
    TCritGuard guard(cacheLock_);
    block = FindCached(number);
    if (!block) return nullptr;
    block->Pin();
  }
  block->WaitIO();
  if (!block->HasFlag(bfValid) && block->Error() != beNone) {
    DropFailedRead(block);
    return nullptr;
  }
  return block;
}

// Once out of the index nobody can pin the block again; other threads may still hold it
// (waiting for its I/O), so the next eviction sweep destroys it once nobody does.
void TBlockManager::DropFailedRead(TBlock* block) {
  TCritGuard guard(cacheLock_);
  const auto found = lruIndex_.find(block->Number());
  if (found != lruIndex_.end() && *found->second == block) {
    Unlink(found);
    dropped_.push_back(block);
  }
  block->Unpin();
}

// Under the cache lock. The sweep cursor never rests on a block that leaves the list or moves
// to its end.
void TBlockManager::Unlink(std::unordered_map<uint64_t, TLruList::iterator>::iterator entry) {
  if (sweep_ == entry->second) ++sweep_;
  lru_.erase(entry->second);
  lruIndex_.erase(entry);
  --lruCount_;
}

void TBlockManager::MoveToEnd(TLruList::iterator position) {
  if (sweep_ == position) ++sweep_;
  lru_.splice(lru_.end(), lru_, position);
}

void TBlockManager::MoveToMostRecent(TBlock* block) {
  TCritGuard guard(cacheLock_);
  const auto found = lruIndex_.find(block->Number());
  if (found != lruIndex_.end() && *found->second == block) MoveToEnd(found->second);
}

// Enters a block fetched from the container; returns the cached block, pinned and idle.
TBlock* TBlockManager::Enter(TBlock* block) {
  MakeRoomForOneMore();
  TBlock* cached = nullptr;
  {
    TCritGuard guard(cacheLock_);
    cached = FindCached(block->Number());
    if (!cached) {
      lruIndex_.emplace(block->Number(), lru_.insert(lru_.end(), block));
      ++lruCount_;
      block->Pin();
      return block;
    }
    cached->Pin();
    MoveToEnd(lruIndex_.at(cached->Number()));
  }
  // Another thread entered the same block in the meantime: its block is the one that counts.
  delete block;
  cached->WaitIO();
  return cached;
}

// A block that a read or the caller's whole-block write fills at once needs no zeros first.
TBlock* TBlockManager::FetchFromContainer(uint64_t number, bool read, bool overwritten) {
  auto block = read || overwritten ? std::make_unique<TBlock>(BlockSize(), number, TBlock::TToBeRead{})
                                   : std::make_unique<TBlock>(BlockSize(), number);
  if (read) ScheduleRead(block.get());
  return block.release();
}

bool TBlockManager::IsFresh(uint64_t number) {
  TCritGuard guard(cacheLock_);
  return fresh_.contains(number);
}

bool TBlockManager::TakeFresh(uint64_t number) {
  TCritGuard guard(cacheLock_);
  return fresh_.erase(number) > 0;
}

TBlock* TBlockManager::GetBlockForWrite(bool detached, uint64_t number) {
  return FetchForWrite(detached, number, false);
}

TBlock* TBlockManager::FetchForWrite(bool detached, uint64_t number, bool wholeBlock, bool reserved) {
  if (TBlock* cached = GetCachedBlock(number)) {
    if (detached) {
      cached->Unpin();
      throw Err();
    }
    MoveToMostRecent(cached);
    return cached;
  }
  bool read = !wholeBlock;
  TBlockBitmap* bitmap = blockBitmap_.get();
  if (bitmap && !bitmap->TestBit(number)) {
    if (reserved) throw EFIntegrityException(FilesystemErrors::kLayoutNotInUse);
    if (!bitmap->SetBit(number)) return nullptr;
    RecordAllocation(number);
    TakeFresh(number);
    read = false;
  } else if (TakeFresh(number)) {
    read = false;
  }
  TBlock* block = FetchFromContainer(number, read, wholeBlock);
  return detached ? block : Enter(block);
}

TBlock* TBlockManager::GetBlockForRead(bool detached, uint64_t number) {
  if (TBlock* cached = GetCachedBlock(number)) {
    if (!detached) {
      MoveToMostRecent(cached);
      return cached;
    }
    auto copy = std::make_unique<TBlock>(*cached);
    std::memcpy(copy->Buffer(), cached->Buffer(), cached->Size());
    copy->ClearFlags(bfDirty | bfBusy | bfKeep | bfWriteThrough);
    cached->Unpin();
    return copy.release();
  }
  // A block allocated and not yet written reads as zeros, never as what a former owner left on
  // the container. Once cached it stays dirty until the zeros are on the container.
  if (detached) return FetchFromContainer(number, !IsFresh(number));
  if (TakeFresh(number)) {
    TBlock* block = FetchFromContainer(number, false);
    block->SetFlags(bfValid | bfDirty);
    return Enter(block);
  }
  return Enter(FetchFromContainer(number, true));
}

void TBlockManager::ReleaseBlock(TBlock* block) {
  if (block->Pins() == 1 && block->HasFlag(bfWriteThrough) && block->HasFlag(bfDirty)) {
    // Written while still pinned, so that no eviction sweep submits it at the same time.
    try {
      ScheduleWrite(block);
    } catch (...) {
      block->Unpin();
      throw;
    }
  }
  // Moved while still pinned: once unpinned, an eviction sweep may destroy it at any time.
  MoveToMostRecent(block);
  block->Unpin();
}

void TBlockManager::MarkBlockUsed(uint64_t number) {
  if (!blockBitmap_->SetBit(number)) return;
  RecordAllocation(number);
  // A cached version of a block that was free holds nothing of value.
  ForgetBlock(number);
  TCritGuard guard(cacheLock_);
  fresh_.insert(number);
}

void TBlockManager::ForgetBlock(uint64_t number) {
  TBlock* block = nullptr;
  {
    TCritGuard guard(cacheLock_);
    fresh_.erase(number);
    block = FindCached(number);
    if (!block) return;
    block->Pin();
  }
  block->WaitIO();
  {
    TCritGuard guard(cacheLock_);
    block->Unpin();
    block->ClearFlags(bfDirty);
    const auto found = lruIndex_.find(number);
    if (found != lruIndex_.end() && *found->second == block) Unlink(found);
    // Another thread may still hold it (one waiting for room in the cache waits on a block in
    // flight): the next eviction sweep destroys it once nobody does.
    if (block->Pins() > 0) {
      dropped_.push_back(block);
      return;
    }
  }
  delete block;
}

void TBlockManager::Submit(TBlock* block, uint8_t operation, bool wait) {
  if (IsPlainBlock(block->Number())) block->SetFlags(bfPlain);
  scheduler_->Submit(*block, operation, wait);
}

void TBlockManager::Submit(std::span<TBlock* const> blocks, uint8_t operation) {
  for (TBlock* block : blocks) {
    if (IsPlainBlock(block->Number())) block->SetFlags(bfPlain);
  }
  scheduler_->Submit(blocks, operation);
}

void TBlockManager::SubmitInBlockOrder(std::vector<TBlock*>& blocks, uint8_t operation) {
  std::sort(blocks.begin(), blocks.end(), [](const TBlock* a, const TBlock* b) { return a->Number() < b->Number(); });
  Submit(blocks, operation);
}

void TBlockManager::ScheduleWrite(TBlock* block) { Submit(block, ioWrite, block->HasFlag(bfWriteThrough)); }

void TBlockManager::ScheduleRead(TBlock* block) { Submit(block, ioRead, true); }

// Under the cache lock: destroys the unlinked block, or keeps its buffer for reuse while fewer
// than count are kept.
void TBlockManager::Evict(std::unordered_map<uint64_t, TLruList::iterator>::iterator entry, uint32_t count,
                          std::vector<uint8_t*>* reused) {
  TBlock* block = *entry->second;
  Unlink(entry);
  if (reused && reused->size() < count && block->Size() == BlockSize()) reused->push_back(block->ReleaseBuffer());
  delete block;
}

// Under the cache lock. The sweep goes on from where the last one stopped, round the list from
// the oldest block, so blocks it had to pass (pinned, in flight, kept) are not walked again at
// every new block. Dirty blocks are handed to the scheduler and evicted by a later sweep, once
// clean. Returns a block in flight for the caller to wait for when the sweep fell short of its
// target, or null when a whole round found none. A sweep whose buffers are reused evicts only
// what the new blocks need: the rest would be wiped for nothing.
TBlock* TBlockManager::EvictBlocks(uint32_t count, std::vector<uint8_t*>* reused) {
  std::erase_if(dropped_, [](TBlock* block) {
    if (block->Pins() > 0) return false;
    delete block;
    return true;
  });
  const uint32_t quota = Quota();
  // A quarter of the cache at a time, and at least enough to leave room for the new blocks.
  const uint32_t excess = lruCount_ + count > quota ? lruCount_ + count - quota : 0;
  const uint32_t target = reused ? excess : std::max(excess, lruCount_ / 4);
  const uint32_t round = lruCount_;
  uint32_t evicted = 0;
  uint32_t passed = 0;
  TBlock* inFlight = nullptr;
  auto position = sweep_;
  for (uint32_t visited = 0; visited < round && evicted < target; ++visited) {
    if (position == lru_.end()) position = lru_.begin();
    if (inFlight && passed >= kSweepPassLimit) break;
    TBlock* block = *position;
    // Idle, not merely no longer busy: the scheduler still signals the block's event after it
    // cleared the flag.
    if (block->Pins() > 0 || !block->IsIdle() || block->HasFlag(bfKeep)) {
      if (!inFlight && block->HasFlag(bfBusy) && !block->HasFlag(bfKeep)) inFlight = block;
      ++passed;
      ++position;
      continue;
    }
    if (block->HasFlag(bfDirty)) {
      Submit(block, ioWrite, false);
      if (!inFlight) inFlight = block;
      ++position;
      continue;
    }
    const auto next = std::next(position);
    Evict(lruIndex_.find(block->Number()), count, reused);
    position = next;
    ++evicted;
  }
  sweep_ = position;
  return evicted >= target ? nullptr : inFlight;
}

// Keeps the cache within its budget. When dirty blocks fill it, the caller waits for the
// scheduler to write one of them instead of growing the cache; only when everything left is
// pinned or kept (or a write keeps failing) does the cache grow past the budget.
void TBlockManager::MakeRoomForOneMore(std::vector<TBlock*>* unsubmittedReads) {
  MakeRoom(1, unsubmittedReads, nullptr);
}

void TBlockManager::MakeRoom(uint32_t count, std::vector<TBlock*>* unsubmittedReads, std::vector<uint8_t*>* reused) {
  for (;;) {
    TBlock* inFlight = nullptr;
    {
      TCritGuard guard(cacheLock_);
      if (lruCount_ + count <= Quota()) return;
      inFlight = EvictBlocks(count, reused);
      if (lruCount_ + count <= Quota()) return;
      if (!inFlight) return;
      inFlight->Pin();
    }
    if (unsubmittedReads && !unsubmittedReads->empty()) {
      // Taken out of the caller's list first, so that nothing is submitted twice.
      const std::vector<TBlock*> reads = std::exchange(*unsubmittedReads, {});
      try {
        Submit(reads, ioRead);
      } catch (...) {
        inFlight->Unpin();
        throw;
      }
    }
    inFlight->WaitIO();
    const bool failed = inFlight->Error() != beNone;
    TCritGuard guard(cacheLock_);
    inFlight->Unpin();
    if (failed) return;
    // The block waited for is evicted at once when it is clean now: the next sweep need not
    // come round to it.
    const auto found = lruIndex_.find(inFlight->Number());
    if (found != lruIndex_.end() && *found->second == inFlight && inFlight->Pins() == 0 && inFlight->IsIdle() &&
        !inFlight->HasFlag(bfDirty) && !inFlight->HasFlag(bfKeep)) {
      Evict(found, count, reused);
      if (lruCount_ + count <= Quota()) return;
    }
  }
}

void TBlockManager::FlushAll(std::span<const TBlockRange> skipped, std::span<TBlock* const> detached) {
  auto isSkipped = [skipped](uint64_t number) {
    return std::any_of(skipped.begin(), skipped.end(),
                       [number](const TBlockRange& range) { return range.Overlaps(number, 1); });
  };
  std::vector<TBlock*> writes(detached.begin(), detached.end());
  std::vector<TBlock*> inFlight;
  {
    TCritGuard guard(cacheLock_);
    for (TBlock* block : lru_) {
      // Idle, not merely no longer busy: a block whose last transfer has cleared the flag but not
      // yet signalled its event would have that late signal mark the new write as over.
      const bool idle = block->IsIdle();
      const bool write = block->HasFlag(bfDirty) && block->Pins() == 0 && idle && !isSkipped(block->Number());
      if (write) {
        writes.push_back(block);
      } else if (!idle) {
        block->Pin();
        inFlight.push_back(block);
      }
    }
    SubmitInBlockOrder(writes, ioWrite);
    for (TBlock* block : writes) block->Pin();
  }
  // A block written here is waited for even when its write is over already: a failure the
  // scheduler met in the meantime must be raised all the same.
  inFlight.insert(inFlight.end(), writes.begin(), writes.end());
  uint32_t failure = beNone;
  for (TBlock* block : inFlight) {
    block->WaitIO();
    if (failure == beNone && block->HasFlag(bfDirty)) failure = block->Error();
    block->Unpin();
  }
  RaiseTransferError(failure);
}

void TBlockManager::RaiseTransferError(uint32_t code) {
  if (code == beRead) throw TBlock::ReadErr();
  if (code == beWrite) throw TBlock::WriteErr();
  if (code == beSeek) throw TBlock::SeekErr();
}

void TBlockManager::DropAll() {
  TCritGuard guard(cacheLock_);
  for (TBlock* block : lru_) delete block;
  for (TBlock* block : dropped_) delete block;
  dropped_.clear();
  lru_.clear();
  sweep_ = lru_.end();
  lruIndex_.clear();
  lruCount_ = 0;
}

}  // namespace EFS
