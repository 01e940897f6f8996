// The block manager's data streams and the allocation behind them.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/block_manager.h"
#include "engine/io_scheduler.h"
#include "engine/journal.h"

namespace EFS {

namespace {

// The longest run of free bits, capped at wanted; its length is 0 when no bit is free.
uint64_t LongestFreeRun(TBlockBitmap& bitmap, uint64_t wanted, uint64_t& length) {
  // The image is read byte by byte without going through the bitmap's own calls, so the lock is
  // held for the whole scan.
  bitmap.Lock();
  const uint8_t* image = bitmap.Image();
  const uint64_t bits = bitmap.BitCount();
  uint64_t bestStart = 0;
  uint64_t best = 0;
  uint64_t runStart = 0;
  uint64_t run = 0;
  // Ends early once a run of the wanted length turns up. With the bytes F1 FF 03 and 10 wanted,
  // bits 1 to 3 give a run of 3, the full byte is skipped, and bits 18 to 23 give 6, so the result
  // is start 18, length 6.
  for (uint64_t bit = 0; bit < bits && best < wanted;) {
    const uint8_t byte = image[bit / 8];
    if (bit % 8 == 0 && byte == 0xFF) {
      run = 0;
      bit += 8;
      continue;
    }
    if ((byte >> (bit % 8)) & 1) {
      run = 0;
    } else {
      if (run == 0) runStart = bit;
      // Strictly longer, so the earliest of several equally long runs wins.
      if (++run > best) {
        best = run;
        bestStart = runStart;
      }
    }
    ++bit;
  }
  bitmap.Unlock();
  length = std::min(best, wanted);
  return bestStart;
}

}  // namespace

// The caller owns the stream and hands it to CloseStream. Nothing here checks or claims the
// blocks; AllocStream does that through TakeRange.
TDataStream* TBlockManager::OpenStream(uint16_t count, uint8_t flags, uint64_t firstBlock) {
  return new TDataStream{firstBlock, count, 0, flags};
}

void TBlockManager::CloseStream(TDataStream* stream) { delete stream; }

// Any position is accepted here: beyond the end, ReadStream returns 0 and WriteStream throws.
void TBlockManager::SeekStream(TDataStream* stream, uint64_t position) { stream->Position = position; }

uint64_t TBlockManager::StreamBytes(const TDataStream& stream) const {
  return static_cast<uint64_t>(stream.BlockCount) * BlockSize();
}

void TBlockManager::WriteStream(TDataStream* stream, const void* source, uint32_t size, uint32_t count) {
  uint64_t remaining = static_cast<uint64_t>(size) * count;
  // The position is tested first so that the subtraction cannot wrap. In a stream of 16384 bytes
  // at position 12288, a write of 4097 bytes is refused before anything is changed.
  if (stream->Position > StreamBytes(*stream) || remaining > StreamBytes(*stream) - stream->Position) {
    throw Err(u"Write beyond the end of the data stream!");
  }
  const bool journaled = stream->Flags & sfJournaled;
  const bool writeThrough = !journaled && (stream->Flags & sfWriteThrough);
  // Runs bypass the per-block steps below, so streams that need the journal, a block flag or the
  // reserved check in FetchForWrite go block by block.
  const bool inRuns = !(stream->Flags & (sfJournaled | sfWriteThrough | sfKeep | sfReserved));
  // Write-through blocks stay pinned until all of them are handed to the scheduler together,
  // which joins adjacent ones into one transfer.
  std::vector<TBlock*> written;
  const uint8_t* from = static_cast<const uint8_t*>(source);
  try {
    while (remaining > 0) {
      const uint64_t number = stream->FirstBlock + stream->Position / BlockSize();
      const uint64_t offset = stream->Position % BlockSize();
      // Runs are kept to half the cache, which must still hold the blocks written before them.
      const uint64_t wholeBlocks =
          offset == 0 ? std::min<uint64_t>({remaining / BlockSize(), kMaxRunBlocks, Quota() / 2}) : 0;
      if (inRuns && wholeBlocks >= kWholeRunBlocks) {
        const uint64_t bytes =
            uint64_t{WriteUncachedRun(number, from, static_cast<uint32_t>(wholeBlocks))} * BlockSize();
        stream->Position += bytes;
        from += bytes;
        remaining -= bytes;
        // A run that wrote nothing falls through to the cached path, which moves at least one
        // byte, so the loop still advances.
        if (bytes > 0) continue;
      }
      // With 4096-byte blocks, position 5000 and 10000 bytes to write, the chunks are 3192, 4096
      // and 2712 bytes, the first at offset 904 of the stream's second block.
      const uint64_t chunk = std::min<uint64_t>(BlockSize() - offset, remaining);
      // Only a chunk that covers the whole block lets FetchForWrite skip the read; a partial one
      // needs the bytes around it.
      TBlock* block =
          journaled ? journal_->GetBlockForWrite(number)
                    : FetchForWrite(false, number, offset == 0 && chunk == BlockSize(), stream->Flags & sfReserved);
      if (!block) throw TBlock::SeekErr();
      if (stream->Flags & sfWriteThrough) {
        block->SetFlags(bfWriteThrough);
      } else {
        // A cached block may still carry the flag from an earlier write-through stream, and
        // ReleaseBlock would then write it at once.
        block->ClearFlags(bfWriteThrough);
      }
      if (stream->Flags & sfKeep) block->SetFlags(bfKeep);
      std::memcpy(block->Buffer() + offset, from, chunk);
      // Set while the block is still pinned, so neither an eviction sweep nor FlushAll submits it
      // half filled.
      block->SetFlags(bfDirty | bfValid);
      if (journaled) {
        journal_->ReleaseBlock(block);
      } else if (writeThrough) {
        written.push_back(block);
      } else {
        ReleaseBlock(block);
      }
      stream->Position += chunk;
      from += chunk;
      remaining -= chunk;
    }
  } catch (...) {
    // The blocks stay cached and dirty, so a later sweep or FlushAll can still write them.
    for (TBlock* block : written) block->Unpin();
    throw;
  }
  if (writeThrough) WriteThrough(written);
}

// Writes the pinned blocks, waits until all are on the container and releases them; raises the
// first failure.
void TBlockManager::WriteThrough(const std::vector<TBlock*>& blocks) {
  Submit(blocks, ioWrite);
  for (TBlock* block : blocks) block->WaitIO();
  uint32_t failure = beNone;
  for (TBlock* block : blocks) {
    // Only the first failure is kept, and the loop goes on so that each block is unpinned before
    // the error is raised.
    if (failure == beNone) failure = block->Error();
    MoveToMostRecent(block);
    block->Unpin();
  }
  RaiseTransferError(failure);
}

uint64_t TBlockManager::ReadStream(TDataStream* stream, void* destination, uint32_t size, uint32_t count) {
  const uint64_t end = StreamBytes(*stream);
  if (stream->Position >= end) return 0;
  // A request past the end is cut short: 2000 bytes asked at position 15000 of 16384 give 1384,
  // which is also the return value.
  const uint64_t total = std::min<uint64_t>(static_cast<uint64_t>(size) * count, end - stream->Position);
  const bool journaled = stream->Flags & sfJournaled;
  TReadAhead ahead(*this, *stream, total);
  if (journaled) {
    // A journaled read of several blocks (a folder's records) reads those the journal cache
    // lacks together, instead of one after another.
    const uint64_t first = stream->FirstBlock + stream->Position / BlockSize();
    // Rounded up to take in a partly read last block. With 4096-byte blocks, first block 50,
    // position 5000 and 4000 bytes, the range is 51 up to but not including 53.
    const uint64_t end = stream->FirstBlock + (stream->Position + total + BlockSize() - 1) / BlockSize();
    if (end - first > 1) {
      std::vector<uint64_t> numbers;
      numbers.reserve(end - first);
      for (uint64_t number = first; number < end; ++number) numbers.push_back(number);
      journal_->ReadAhead(numbers);
    }
  }
  uint8_t* to = static_cast<uint8_t*>(destination);
  for (uint64_t remaining = total; remaining > 0;) {
    const uint64_t number = stream->FirstBlock + stream->Position / BlockSize();
    const uint64_t offset = stream->Position % BlockSize();
    const uint64_t chunk = std::min<uint64_t>(BlockSize() - offset, remaining);
    TBlock* block = journaled ? journal_->GetBlockForRead(number) : ahead.Fetch(number);
    if (stream->Flags & sfKeep) block->SetFlags(bfKeep);
    std::memcpy(to, block->Buffer() + offset, chunk);
    if (journaled) {
      journal_->ReleaseBlock(block);
    } else {
      ReleaseBlock(block);
    }
    stream->Position += chunk;
    to += chunk;
    remaining -= chunk;
  }
  return total;
}

// Sets found to the length of the run, which may be less than wanted; throws only when no block is
// free.
uint64_t TBlockManager::FindFreeRun(uint64_t wanted, uint64_t& found) {
  const int64_t first = blockBitmap_->FindFree(static_cast<int64_t>(wanted));
  if (first >= 0) {
    found = wanted;
    return static_cast<uint64_t>(first);
  }
  // No run of the wanted length: take the longest there is; the caller takes further
  // streams for the rest.
  const uint64_t start = LongestFreeRun(*blockBitmap_, wanted, found);
  if (found == 0) throw OutOfBlocksErr();
  return start;
}

void TBlockManager::TakeRange(const TDataStream& stream, uint64_t first, uint64_t count) {
  // Comes before any block of the range is claimed.
  journal_->WaitUntilReusable(first, count);
  for (uint64_t number = first; number < first + count; ++number) {
    if (stream.Flags & sfJournaled) {
      journal_->AddBlock(number);
    } else {
      // Also forgets a stale cached version and marks the block fresh, so that it reads as zeros
      // until written.
      MarkBlockUsed(number);
    }
  }
  superblock_.SetFreeBlocks(superblock_.FreeBlocks() - count);
  FlushBitmaps();
}

// The stream may be shorter than asked for, so the caller must look at its BlockCount.
TDataStream* TBlockManager::AllocStream(uint16_t count, uint8_t flags) {
  const uint64_t wanted = std::min(count, kMaxStreamBlocks);
  uint64_t found = 0;
  const uint64_t first = FindFreeRun(wanted, found);
  // Held by a smart pointer so that the stream is deleted if TakeRange throws.
  std::unique_ptr<TDataStream> stream(OpenStream(static_cast<uint16_t>(found), flags, first));
  TakeRange(*stream, first, found);
  return stream.release();
}

// Grows the stream in place and returns how many blocks it gained. If 5 are asked for and only the
// next 3 are free before a used one, it takes 3. A request that would pass kMaxStreamBlocks gains
// nothing, not even a part.
uint16_t TBlockManager::ExtendStream(TDataStream* stream, uint16_t count) {
  if (static_cast<uint32_t>(count) + stream->BlockCount > kMaxStreamBlocks) return 0;
  const uint64_t next = stream->FirstBlock + stream->BlockCount;
  uint16_t taken = 0;
  while (taken < count && next + taken < superblock_.TotalBlocks() && !blockBitmap_->TestBit(next + taken)) ++taken;
  if (taken == 0) return 0;
  TakeRange(*stream, next, taken);
  // Changed only after TakeRange succeeds, so a failure leaves the stream at its old length.
  stream->BlockCount = static_cast<uint16_t>(stream->BlockCount + taken);
  return taken;
}

void TBlockManager::FreeStream(TDataStream* stream) {
  const uint64_t bits = blockBitmap_->BitCount();
  // Compared by subtraction so that the sum cannot overflow: with 1000 bits, first block 990 and
  // 20 blocks, 20 exceeds the 10 left and the call throws.
  if (stream->FirstBlock > bits || stream->BlockCount > bits - stream->FirstBlock) throw OutOfDataStreamErr();
  if (!transaction_) throw TJournal::Err(u"There is no active transaction!");
  // The range is only queued on the transaction. Its bitmap bits stay set here, while the free
  // count rises at once; the stream object remains the caller's to close.
  transaction_->Freed.push_back({stream->FirstBlock, stream->BlockCount});
  superblock_.SetFreeBlocks(superblock_.FreeBlocks() + stream->BlockCount);
}

}  // namespace EFS
