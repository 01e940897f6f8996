// The journal's transactions: private copies, commit into the journal cache and the open group,
// hand-over to the writer, rollback and stop.
#include "engine/journal.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "engine/block_manager.h"
#include "engine/io_scheduler.h"

namespace EFS {

namespace {

// A detached copy of the block's data, carrying only the flags the copy's user needs.
TBlock* CopyOf(const TBlock& block, uint32_t flags) {
  auto copy = std::make_unique<TBlock>(block);
  std::memcpy(copy->Buffer(), block.Buffer(), block.Size());
  copy->ClearFlags(~0u);
  copy->SetFlags(flags);
  return copy.release();
}

}  // namespace

TJournal::TJournal(TBlockManager& manager, const TJournalSettings& settings)
    : manager_(manager), settings_(settings), lastHandOver_(Platform::Clock::now()) {
  for (size_t i = 0; i < kGroupCount; ++i) freePool_.Push(std::make_unique<TTransaction>());
}

TJournal::~TJournal() {
  {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    discardQueued_ = true;
  }
  Terminate();
  Resume();
  do {
    wake_.Set();
  } while (!WaitFor(kStopPoll));
}

void TJournal::Start() {
  stream_.reset();
  Resume();
}

void TJournal::RaiseFailure() {
  std::lock_guard<std::mutex> guard(pendingMutex_);
  if (failure_) std::rethrow_exception(failure_);
}

void TJournal::KeepFailure(std::exception_ptr failure) {
  std::lock_guard<std::mutex> guard(pendingMutex_);
  if (!failure_) failure_ = failure;
}

// Group ids only grow, also across sessions: the clock of another session or machine may lag
// behind the ids a replay found in the journal.
uint64_t TJournal::NextGroupId() {
  const auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(Platform::Clock::now().time_since_epoch());
  lastGroupId_ = std::max<uint64_t>(static_cast<uint64_t>(now.count()), lastGroupId_ + 1);
  return lastGroupId_;
}

uint64_t TJournal::JournalBytes() const {
  return manager_.Superblock().JournalBlocks() * manager_.Superblock().BlockSize();
}

void TJournal::BeginTransaction() {
  RaiseFailure();
  if (!open_) {
    open_ = freePool_.Pop();
    open_->Id = NextGroupId();
    open_->State = tsOpen;
  }
  if (!handle_) handle_ = std::make_unique<TJournalHandle>();
}

TBlock* TJournal::GetBlockForWrite(uint64_t number) {
  if (!open_ || !handle_) throw Err(u"There is no active transaction!");
  if (TBlock* copy = handle_->Copies.GetPinned(number)) return copy;
  TBlock* committed = cache_.Get(false, number);
  if (!committed) {
    committed = manager_.GetBlockForWrite(true, number);
    if (!committed) throw TBlock::SeekErr();
    cache_.Put(committed);
  }
  TBlock* copy = CopyOf(*committed, committed->Flags() & bfValid);
  copy->Pin();
  handle_->Copies.Put(copy);
  return copy;
}

TBlock* TJournal::GetBlockForRead(uint64_t number) {
  if (handle_) {
    if (TBlock* copy = handle_->Copies.GetPinned(number)) return copy;
  }
  if (TBlock* committed = cache_.GetPinned(number)) return committed;
  TBlock* block = manager_.GetBlockForRead(true, number);
  block->Pin();
  cache_.Put(block);
  TrimCache();
  return block;
}

// A committed block may go when the container holds it: it is valid (not a block taken into use
// and not yet written), neither the open group nor a group waiting for the writer holds it, and
// it is no bitmap page (a rollback restores the bitmaps from the journal cache). Nobody pins it.
void TJournal::TrimCache() {
  const uint32_t limit = std::max<uint32_t>(settings_.CacheBlockLimit, 1);
  if (trimAt_ == 0) trimAt_ = limit;
  if (cache_.Count() <= trimAt_) return;
  const TSuperblock& superblock = manager_.Superblock();
  const uint64_t bitmapBlocks = superblock.BitmapBlocks();
  auto isBitmapPage = [&](uint64_t number) {
    return (number >= superblock.BlockBitmapStart() && number < superblock.BlockBitmapStart() + bitmapBlocks) ||
           (number >= superblock.InodeBitmapStart() && number < superblock.InodeBitmapStart() + bitmapBlocks);
  };
  std::lock_guard<std::mutex> guard(pendingMutex_);
  cache_.DropOldest(limit - limit / 4, [&](const TBlock& block) {
    const uint64_t number = block.Number();
    return block.HasFlag(bfValid) && !pending_.contains(number) && !(open_ && open_->Blocks.Contains(number)) &&
           !isBitmapPage(number);
  });
  trimAt_ = std::max(limit, cache_.Count() + limit / 4);
}

void TJournal::ReleaseBlock(TBlock* block) { block->Unpin(); }

bool TJournal::OnlyContainerHolds(uint64_t number) {
  return number >= 2 && number < manager_.Superblock().TotalBlocks() &&
         !(handle_ && handle_->Copies.Contains(number)) && !cache_.Contains(number) && !manager_.IsCached(number) &&
         !manager_.IsFresh(number);
}

void TJournal::ReadAhead(std::span<const uint64_t> numbers, bool keepGapInodes) {
  auto unread = [&](uint64_t number) { return OnlyContainerHolds(number); };
  std::vector<uint64_t> wanted(numbers.begin(), numbers.end());
  std::sort(wanted.begin(), wanted.end());
  wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
  std::erase_if(wanted, [&](uint64_t number) { return !unread(number); });
  if (wanted.empty()) return;
  // A folder's records lie among the inode records of its entries, which its load reads next:
  // those read over are kept as well.
  TBlockBitmap* inodeBitmap = manager_.GetInodeBitmap();
  auto holdsInode = [&](uint64_t number) {
    return keepGapInodes && inodeBitmap && inodeBitmap->TestBit(number) && unread(number);
  };
  const uint16_t blockSize = manager_.Superblock().BlockSize();
  std::vector<TBlock*> kept;
  std::vector<std::unique_ptr<TBlock>> dropped;
  std::vector<TBlock*> reads;
  kept.reserve(wanted.size());
  reads.reserve(wanted.size());
  auto read = [&](uint64_t number) {
    kept.push_back(new TBlock(blockSize, number, TBlock::TToBeRead{}));
    reads.push_back(kept.back());
  };
  for (size_t i = 0; i < wanted.size(); ++i) {
    if (i > 0 && MayReadOver(wanted[i - 1] + 1, wanted[i])) {
      for (uint64_t number = wanted[i - 1] + 1; number < wanted[i]; ++number) {
        if (holdsInode(number)) {
          read(number);
          continue;
        }
        dropped.push_back(std::make_unique<TBlock>(blockSize, number, TBlock::TToBeRead{}));
        // Its bytes need no decryption.
        dropped.back()->SetFlags(bfPlain);
        reads.push_back(dropped.back().get());
      }
    }
    read(wanted[i]);
  }
  // In block order, so that the scheduler joins neighbours into one transfer.
  manager_.Submit(reads, ioRead);
  for (TBlock* block : reads) block->WaitIO();
  for (TBlock* block : kept) {
    if (block->Error() == beNone && block->HasFlag(bfValid)) {
      cache_.Put(block);
    } else {
      delete block;
    }
  }
  TrimCache();
}

// A gap of a few blocks between two blocks read ahead is read with them, in the same transfer:
// the disk moves a few blocks more in less time than a transfer of their own takes. Only where
// nothing else may have a transfer of the gap's blocks under way: no block of the layout (the
// journal writer's own), none that the block cache holds (it may be being written) and none that
// a group waiting for the writer holds.
bool TJournal::MayReadOver(uint64_t first, uint64_t end) {
  if (first >= end || end - first > kReadOverGapBlocks) return false;
  if (!manager_.Superblock().IsClearOfLayout(first, end - first)) return false;
  for (uint64_t number = first; number < end; ++number) {
    if (manager_.IsCached(number)) return false;
  }
  std::lock_guard<std::mutex> guard(pendingMutex_);
  for (uint64_t number = first; number < end; ++number) {
    if (pending_.contains(number)) return false;
  }
  return true;
}

void TJournal::AddBlock(uint64_t number) {
  // A journal cache version of a block that was free is of no value.
  cache_.Remove(number);
  TBlock* block = manager_.GetBlockForWrite(true, number);
  if (!block) throw TBlock::SeekErr();
  cache_.Put(block);
}

TBlock* TJournal::CommittedBlock(uint64_t number) { return cache_.Get(false, number); }

void TJournal::ForgetCommitted(uint64_t number) { cache_.Remove(number); }

// The blocks the group would hold once the transaction is folded into it.
size_t TJournal::UnionCount(TTransaction& group) {
  size_t count = group.Blocks.Count();
  for (TBlock* copy : handle_->Copies.Blocks()) {
    if (copy->HasFlag(bfDirty) && !group.Blocks.Contains(copy->Number())) ++count;
  }
  return count;
}

bool TJournal::Fits(size_t blocks) const {
  return JournalFormat::PagesFor(blocks, manager_.Superblock().BlockSize()) < manager_.Superblock().JournalBlocks();
}

bool TJournal::HandOverDue(size_t blocksAfterFold) const {
  if (blocksAfterFold == 0) return false;
  return handOverNow_ || blocksAfterFold >= settings_.GroupBlockLimit ||
         Platform::Clock::now() - lastHandOver_ >= settings_.HandOverInterval;
}

void TJournal::Commit(std::span<const TBlockRange> freed, std::span<const TBlockRange> taken) {
  RaiseFailure();
  if (!open_) throw Err(u"There is no active transaction to commit!");
  size_t blocksAfterFold = open_->Blocks.Count();
  if (handle_) {
    blocksAfterFold = UnionCount(*open_);
    if (!Fits(blocksAfterFold) && open_->Blocks.Count() > 0) {
      // The open group alone goes first; the transaction may fit into a group of its own.
      HandOverOpenGroup();
      blocksAfterFold = UnionCount(*open_);
    }
    if (!Fits(blocksAfterFold)) throw Err(u"Transaction does not fit into the journal!");
  } else {
    handOverNow_ = true;
  }
  const bool handOver = HandOverDue(blocksAfterFold);
  // File data reaches the container before the metadata that points at it; data of the blocks
  // this transaction frees is of no value.
  if (handOver) FlushBeforeHandOver(freed);
  if (handle_) Fold(freed, taken);
  if (handOver && (open_->Blocks.Count() > 0 || !open_->Freed.empty())) HandOver();
  TrimCache();
}

void TJournal::Fold(std::span<const TBlockRange> freed, std::span<const TBlockRange> taken) {
  open_->Freed.insert(open_->Freed.end(), freed.begin(), freed.end());
  open_->Taken.insert(open_->Taken.end(), taken.begin(), taken.end());
  for (TBlock* copy : handle_->Copies.Blocks()) {
    if (!copy->HasFlag(bfDirty)) continue;
    FoldCopy(cache_, *copy);
    FoldCopy(open_->Blocks, *copy);
  }
  handle_.reset();
}

void TJournal::FoldCopy(TBlockCache& cache, const TBlock& copy) {
  if (TBlock* block = cache.Get(false, copy.Number())) {
    std::memcpy(block->Buffer(), copy.Buffer(), copy.Size());
    block->SetFlags(bfValid | bfDirty);
  } else {
    cache.Put(CopyOf(copy, bfValid | bfDirty));
  }
}

// An image goes early only where no group waiting for the writer holds an older one of the
// block, which that group's writing would put over it.
void TJournal::FlushBeforeHandOver(std::span<const TBlockRange> freed) {
  auto within = [](std::span<const TBlockRange> ranges, uint64_t number) {
    return std::any_of(ranges.begin(), ranges.end(),
                       [number](const TBlockRange& range) { return range.Overlaps(number, 1); });
  };
  std::vector<TBlock*> images;
  if (open_ && !open_->Taken.empty()) {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    for (TBlock* block : open_->Blocks.Blocks()) {
      const uint64_t number = block->Number();
      if (block->HasFlag(bfDirty) && within(open_->Taken, number) && !within(open_->Freed, number) &&
          !within(freed, number) && !pending_.contains(number)) {
        images.push_back(block);
      }
    }
  }
  manager_.FlushAll(freed, images);
}

void TJournal::HandOver() {
  open_->State = tsHandedOver;
  {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    for (TBlock* block : open_->Blocks.Blocks()) ++pending_[block->Number()];
    if (!open_->Freed.empty()) pendingFrees_[open_->Id] = open_->Freed;
  }
  committed_.Push(std::move(open_));
  wake_.Set();
  lastHandOver_ = Platform::Clock::now();
  handOverNow_ = false;
}

void TJournal::Rollback() {
  if (!handle_) throw Err(u"There's no active transaction to roll back!");
  handle_.reset();
}

void TJournal::Flush() {
  // Without a transaction, Commit hands over whatever the open group holds, file data first.
  if (open_ && !handle_) Commit();
  // File data written in place, which no group points at, is on the container as well.
  manager_.FlushAll();
  WaitUntilWritten();
  RaiseFailure();
}

void TJournal::Stop() {
  std::exception_ptr failure;
  if (open_) {
    handOverNow_ = true;
    try {
      Commit();
    } catch (...) {
      failure = std::current_exception();
    }
  }
  Terminate();
  Resume();
  do {
    wake_.Set();
  } while (!WaitFor(kStopPoll));
  if (open_) Recycle(std::move(open_));
  handle_.reset();
  cache_.Clear();
  trimAt_ = 0;
  stream_.reset();
  if (!failure) {
    std::lock_guard<std::mutex> guard(pendingMutex_);
    failure = failure_;
  }
  if (failure) std::rethrow_exception(failure);
}

// Hands over the open group while a transaction goes on, which then continues in a new group.
void TJournal::HandOverOpenGroup() {
  FlushBeforeHandOver({});
  HandOver();
  open_ = freePool_.Pop();
  open_->Id = NextGroupId();
}

void TJournal::Recycle(TGroup group) {
  group->Blocks.Clear();
  group->Freed.clear();
  group->Taken.clear();
  group->State = tsOpen;
  freePool_.Push(std::move(group));
}

bool TJournal::Pending(uint64_t first, uint64_t count) {
  // Every allocation asks, while the writer may be behind by thousands of blocks: a short run is
  // looked up block by block.
  if (count < pending_.size()) {
    for (uint64_t number = first; number < first + count; ++number) {
      if (pending_.contains(number)) return true;
    }
  } else {
    for (const auto& [number, groups] : pending_) {
      if (number >= first && number < first + count) return true;
    }
  }
  for (const auto& [id, ranges] : pendingFrees_) {
    for (const TBlockRange& range : ranges) {
      if (range.Overlaps(first, count)) return true;
    }
  }
  return false;
}

void TJournal::WaitUntilReusable(uint64_t first, uint64_t count) {
  if (open_ && std::any_of(open_->Freed.begin(), open_->Freed.end(),
                           [&](const TBlockRange& range) { return range.Overlaps(first, count); })) {
    HandOverOpenGroup();
  }
  std::unique_lock<std::mutex> guard(pendingMutex_);
  pendingWritten_.wait(guard, [&] { return !Pending(first, count); });
}

void TJournal::WaitUntilWritten() {
  std::unique_lock<std::mutex> guard(pendingMutex_);
  pendingWritten_.wait(guard, [&] { return pending_.empty() && pendingFrees_.empty(); });
}

}  // namespace EFS
