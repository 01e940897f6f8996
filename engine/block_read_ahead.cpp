// Reading ahead of a stream read, so that the scheduler finds whole runs to transfer and its
// pipeline never runs dry between two reads of a file read from start to end.
#include <algorithm>
#include <memory>
#include <vector>

#include "engine/block_manager.h"
#include "engine/io_scheduler.h"
#include "engine/reused_buffers.h"

namespace EFS {

namespace {

// The most blocks a read has under way ahead of the block it takes: sixty-four of the
// scheduler's longest runs, and at most half the cache's budget.
constexpr uint64_t kReadAheadBlocks = 2048;

}  // namespace

TBlockManager::TReadAhead::TReadAhead(TBlockManager& manager, const TDataStream& stream, uint64_t bytes)
    : manager_(manager) {
  // Journaled streams are read through the journal; the journal's own stream is read once, at
  // recovery, and a read of nothing needs nothing ahead.
  if ((stream.Flags & (sfJournaled | sfKeep)) || bytes == 0) return;
  const uint64_t blockSize = manager.BlockSize();
  const uint64_t first = stream.FirstBlock + stream.Position / blockSize;
  const uint64_t end = stream.FirstBlock + (stream.Position + bytes + blockSize - 1) / blockSize;
  window_ = std::clamp<uint64_t>(manager.Quota() / 2, 1, kReadAheadBlocks);
  // A read of several blocks is taken for part of a longer one: as many blocks again, up to the
  // window, are read behind it for the next read to find in the cache.
  const uint64_t behind = end - first > 1 ? std::min(end - first, window_) : 0;
  next_ = first;
  end_ = end;
  limit_ = std::min(stream.FirstBlock + stream.BlockCount, end + behind);
}

void TBlockManager::StartReading(const TDataStream& stream, uint64_t bytes) {
  if (stream.Position >= StreamBytes(stream)) return;
  TReadAhead ahead(*this, stream, std::min(bytes, StreamBytes(stream) - stream.Position));
  ahead.Start();
}

// The window is refilled once half of it has been taken, and with the read's last block.
TBlock* TBlockManager::TReadAhead::Fetch(uint64_t number) {
  if (next_ < limit_ && (next_ <= number + window_ / 2 || number + 1 == end_))
    ReadUpTo(std::min(limit_, number + 1 + window_));
  return manager_.GetBlockForRead(false, number);
}

// Blocks that neither the cache nor a fresh allocation holds are entered in the cache busy, so
// that a fetch waits for them, and are handed to the scheduler together. Their room is made
// first, for all of them at once, over the buffers of the blocks evicted for it: the read
// overwrites those whole before anybody sees them, so they need no wiping in between.
void TBlockManager::TReadAhead::ReadUpTo(uint64_t end) {
  TReusedBuffers reused(manager_.BlockSize());
  const auto count = static_cast<uint32_t>(end - next_);
  reused.Kept()->reserve(count);
  manager_.MakeRoom(count, nullptr, reused.Kept());
  std::vector<TBlock*> reads;
  reads.reserve(count);
  try {
    for (; next_ < end; ++next_) {
      std::unique_ptr<TBlock> block = reused.MakeBlock(next_);
      TCritGuard guard(manager_.cacheLock_);
      if (manager_.lruIndex_.contains(next_) || manager_.fresh_.contains(next_)) {
        reused.TakeBack(std::move(block));
        continue;
      }
      block->BeginIO();
      manager_.lruIndex_.emplace(next_, manager_.lru_.insert(manager_.lru_.end(), block.get()));
      ++manager_.lruCount_;
      reads.push_back(block.release());
    }
  } catch (...) {
    // The blocks entered busy so far are read all the same: nobody may wait on them for ever.
    manager_.Submit(reads, ioRead);
    throw;
  }
  manager_.Submit(reads, ioRead);
}

}  // namespace EFS
