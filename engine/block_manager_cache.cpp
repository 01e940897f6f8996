// The block manager's least-recently-used block cache: fetching, releasing, eviction and
// write-back of blocks.
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/block_manager.h"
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
    lru_.erase(found->second);
    lruIndex_.erase(found);
    --lruCount_;
    dropped_.push_back(block);
  }
  block->Unpin();
}

void TBlockManager::MoveToMostRecent(TBlock* block) {
  TCritGuard guard(cacheLock_);
  const auto found = lruIndex_.find(block->Number());
  if (found != lruIndex_.end() && *found->second == block) lru_.splice(lru_.end(), lru_, found->second);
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
    lru_.splice(lru_.end(), lru_, lruIndex_.at(cached->Number()));
  }
  // Another thread entered the same block in the meantime: its block is the one that counts.
  delete block;
  cached->WaitIO();
  return cached;
}

TBlock* TBlockManager::FetchFromContainer(uint64_t number, bool read) {
  auto block = std::make_unique<TBlock>(BlockSize(), number);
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

TBlock* TBlockManager::FetchForWrite(bool detached, uint64_t number, bool wholeBlock) {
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
    if (!bitmap->SetBit(number)) return nullptr;
    RecordAllocation(number);
    TakeFresh(number);
    read = false;
  } else if (TakeFresh(number)) {
    read = false;
  }
  TBlock* block = FetchFromContainer(number, read);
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
    if (found != lruIndex_.end() && *found->second == block) {
      lru_.erase(found->second);
      lruIndex_.erase(found);
      --lruCount_;
    }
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

void TBlockManager::ScheduleWrite(TBlock* block) { Submit(block, ioWrite, block->HasFlag(bfWriteThrough)); }

void TBlockManager::ScheduleRead(TBlock* block) { Submit(block, ioRead, true); }

// Under the cache lock. Dirty blocks are handed to the scheduler and evicted by a later sweep,
// once clean.
void TBlockManager::EvictBlocks() {
  std::erase_if(dropped_, [](TBlock* block) {
    if (block->Pins() > 0) return false;
    delete block;
    return true;
  });
  const uint32_t quota = Quota();
  const uint32_t target = lruCount_ > quota ? lruCount_ - quota : lruCount_ / 4;
  uint32_t evicted = 0;
  for (auto position = lru_.begin(); position != lru_.end() && evicted < target;) {
    TBlock* block = *position;
    // Idle, not merely no longer busy: the scheduler still signals the block's event after it
    // cleared the flag.
    if (block->Pins() > 0 || !block->IsIdle() || block->HasFlag(bfKeep)) {
      ++position;
      continue;
    }
    if (block->HasFlag(bfDirty)) {
      Submit(block, ioWrite, false);
      ++position;
      continue;
    }
    lruIndex_.erase(block->Number());
    position = lru_.erase(position);
    --lruCount_;
    delete block;
    ++evicted;
  }
}

// Keeps the cache within its budget. When dirty blocks fill it, the caller waits for the
// scheduler to write the oldest of them instead of growing the cache; only when everything
// left is pinned or kept (or a write keeps failing) does the cache grow past the budget.
void TBlockManager::MakeRoomForOneMore(std::vector<TBlock*>* unsubmittedReads) {
  for (;;) {
    TBlock* inFlight = nullptr;
    {
      TCritGuard guard(cacheLock_);
      if (lruCount_ < Quota()) return;
      EvictBlocks();
      if (lruCount_ < Quota()) return;
      for (TBlock* block : lru_) {
        if (block->HasFlag(bfBusy) && !block->HasFlag(bfKeep)) {
          inFlight = block;
          break;
        }
      }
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
    inFlight->Unpin();
    if (failed) return;
  }
}

void TBlockManager::FlushAll(std::span<const TBlockRange> skipped) {
  auto isSkipped = [skipped](uint64_t number) {
    return std::any_of(skipped.begin(), skipped.end(),
                       [number](const TBlockRange& range) { return range.Overlaps(number, 1); });
  };
  std::vector<TBlock*> inFlight;
  {
    TCritGuard guard(cacheLock_);
    for (TBlock* block : lru_) {
      const bool write =
          block->HasFlag(bfDirty) && block->Pins() == 0 && !block->HasFlag(bfBusy) && !isSkipped(block->Number());
      if (write) {
        Submit(block, ioWrite, false);
      }
      // A block written here is waited for even when its write is over already: a failure the
      // scheduler met in the meantime must be raised all the same.
      if (write || block->HasFlag(bfBusy)) {
        block->Pin();
        inFlight.push_back(block);
      }
    }
  }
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
  lruIndex_.clear();
  lruCount_ = 0;
}

}  // namespace EFS
