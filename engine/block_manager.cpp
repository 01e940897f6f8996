// The block manager's superblock, container layout, bitmaps, transactions and life cycle.
#include "engine/block_manager.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <exception>
#include <thread>

#include "engine/bitmap_format.h"
#include "engine/io_scheduler.h"
#include "engine/journal.h"
#include "engine/synchronous_scheduler.h"

namespace EFS {

namespace {

// Runs when a TStreamHolder leaves its scope, also through an exception. Only the stream record is
// freed; the blocks under it stay allocated.
struct TStreamCloser {
  TBlockManager& manager;
  void operator()(TDataStream* stream) const { manager.CloseStream(stream); }
};
using TStreamHolder = std::unique_ptr<TDataStream, TStreamCloser>;

struct TBitmapGuard {
  explicit TBitmapGuard(TBlockBitmap& bitmap) : bitmap(bitmap) { bitmap.Lock(); }
  ~TBitmapGuard() { bitmap.Unlock(); }
  TBitmapGuard(const TBitmapGuard&) = delete;
  TBitmapGuard& operator=(const TBitmapGuard&) = delete;
  TBlockBitmap& bitmap;
};

// Overwrites the unwrapped-key buffer however the read ends.
struct TKeyWiper {
  // explicit_bzero is used because the compiler may not drop it, as it could a plain memset of a
  // buffer about to die.
  TWrappedKey& key;
  ~TKeyWiper() { explicit_bzero(key.data(), key.size()); }
};

// Rounds up: with a divisor of 4096, 4096 gives 1 and 4097 gives 2, while 0 gives 0. The divisor
// must not be zero, and value + divisor - 1 must fit in 64 bits.
uint64_t CeilDiv(uint64_t value, uint64_t divisor) { return (value + divisor - 1) / divisor; }

std::unique_ptr<TScheduler> NewScheduler(const TBlockManagerSettings& settings) {
  if (settings.SynchronousIO) return std::make_unique<TSynchronousScheduler>();
  return std::make_unique<TFastScheduler>();
}

}  // namespace

// The journal receives a reference to a manager whose superblock and bitmaps, declared after
// journal_, are not constructed yet, so its constructor must not use them.
TBlockManager::TBlockManager(IContainer* container, const TBlockManagerSettings& settings)
    : container_(container),
      settings_(settings),
      scheduler_(NewScheduler(settings)),
      journal_(std::make_unique<TJournal>(*this, settings.Journal)) {
  scheduler_->SetContainer(container);
}

// The journal goes first, while the scheduler, superblock and bitmaps it can reach through the
// manager still exist. The cached blocks go last, when neither thread is left to touch them.
TBlockManager::~TBlockManager() {
  journal_.reset();
  scheduler_.reset();
  DropAll();
}

// The manager and the scheduler each keep this pointer, so it has to change in both together. The
// manager does not own the container.
void TBlockManager::SetContainer(IContainer* container) {
  container_ = container;
  scheduler_->SetContainer(container);
}

void TBlockManager::SetCryptoModule(ICryptoModule* crypto) {
  crypto_ = crypto;
  scheduler_->SetCryptoModule(crypto);
}

// --- Superblock ---------------------------------------------------------------------------

void TBlockManager::InitSuperblock(uint16_t blockSize, uint64_t totalBlocks, ICryptoModule& crypto) {
  if (blockSize != SuperblockFormat::kBlockSize) throw Err(u"Block size must be 4096!");
  const uint64_t bitmapBlocks = CeilDiv(BitmapFormat::ByteSizeFor(totalBlocks), blockSize);
  // Checked before the cast below, which keeps only eight bits: 256 blocks would otherwise be
  // stored as 0.
  if (bitmapBlocks > SuperblockFormat::kMaxBitmapBlocks) throw Err(u"The container is too large!");
  superblock_.InitNew(blockSize, totalBlocks);
  superblock_.SetBitmapBlocks(static_cast<uint8_t>(bitmapBlocks));
  superblock_.FillRandom(crypto);
}

// The order of the calls fixes the layout, because allocation is first fit on an empty bitmap.
// With one block per bitmap, the superblock and its copy get 0 and 1, the block bitmap 2, the
// inode bitmap 3, and the journal starts at 4.
void TBlockManager::AllocateLayout() {
  auto allocate = [this](uint64_t count, uint8_t flags) {
    TStreamHolder stream(AllocStream(static_cast<uint16_t>(count), flags), TStreamCloser{*this});
    // A shorter stream means that no free run was long enough. Its blocks are given back before
    // the error, and the holder then closes the record.
    if (stream->BlockCount < count) {
      FreeStream(stream.get());
      throw OutOfBlocksErr();
    }
    return stream->FirstBlock;
  };
  allocate(1, 0);  // block 0: the superblock
  allocate(1, 0);  // block 1: its backup copy
  superblock_.SetBlockBitmapStart(allocate(superblock_.BitmapBlocks(), sfJournaled));
  superblock_.SetInodeBitmapStart(allocate(superblock_.BitmapBlocks(), sfJournaled));
  superblock_.SetJournalStart(allocate(SuperblockFormat::kJournalBlocks, sfWriteThrough | sfKeep));
  superblock_.SetJournalBlocks(SuperblockFormat::kJournalBlocks);
  // A new file system writes its whole bitmaps: the container holds nothing of value there.
  blockBitmap_->MarkAllDirty();
  inodeBitmap_->MarkAllDirty();
  // Needs both start numbers set above, since a bitmap whose start is 0 is skipped.
  FlushBitmaps();
}

bool TBlockManager::IsPlainBlock(uint64_t number) const {
  return number == SuperblockFormat::kSuperblockBlock ||
         (number == SuperblockFormat::kBackupSuperblockBlock && superblock_.HasBackup());
}

void TBlockManager::ReadSuperblock() {
  // The block size sizes the read buffer, so it must be set before anything has been loaded into
  // the image.
  superblock_.SetBlockSize(SuperblockFormat::kBlockSize);
  ReadSuperblockFrom(SuperblockFormat::kSuperblockBlock, false);
}

void TBlockManager::ReadBackupSuperblock() {
  // Block 1 is read in plain whatever block 0 said: it may have been wiped.
  superblock_.SetBlockSize(SuperblockFormat::kBlockSize);
  // IsPlainBlock asks the image whether there is a backup, so the version has to be in place
  // before block 1 is read.
  superblock_.SetVersion(SuperblockFormat::kCurrentVersion);
  try {
    ReadSuperblockFrom(SuperblockFormat::kBackupSuperblockBlock, true);
  } catch (...) {
    // In an older container block 1 is an ordinary encrypted block: keep no plain reading of it.
    ForgetBlock(SuperblockFormat::kBackupSuperblockBlock);
    throw;
  }
}

void TBlockManager::ReadSuperblockFrom(uint64_t number, bool backup) {
  TStreamHolder stream(OpenStream(1, 0, number), TStreamCloser{*this});
  auto_array block(BlockSize());
  ReadStream(stream.get(), block.get(), BlockSize(), 1);
  TWrappedKey key{};
  TKeyWiper wiper{key};
  const std::span<const uint8_t> bytes(block.get(), block.size());
  if (backup) {
    superblock_.LoadBackup(bytes, key);
  } else if (superblock_.Load(bytes, key)) {
    superblock_.FillRandom(*crypto_);
  }
  // Reached only when loading raised nothing, so an unusable superblock does not replace the key
  // in the crypto module.
  crypto_->SetWrappedKey(key.data(), static_cast<uint16_t>(key.size()));
}

void TBlockManager::WriteSuperblock() {
  const uint32_t keySize = crypto_->GetKeySize();
  const std::span<const uint8_t> wrappedKey(crypto_->GetWrappedKey(), keySize);
  // Block 0 is on the container before the write of block 1 begins, so an interruption can damage
  // only one of the two copies.
  WriteSuperblockTo(SuperblockFormat::kSuperblockBlock, wrappedKey);
  if (superblock_.HasBackup()) WriteSuperblockTo(SuperblockFormat::kBackupSuperblockBlock, wrappedKey);
}

void TBlockManager::WriteSuperblockTo(uint64_t number, std::span<const uint8_t> wrappedKey) {
  auto_array block(BlockSize());
  superblock_.Store(std::span<uint8_t>(block.get(), block.size()), wrappedKey);
  // The block's bit must already be set, as AllocateLayout leaves it: a reserved block with a
  // clear bit is refused rather than taken into use.
  TStreamHolder stream(OpenStream(1, sfWriteThrough | sfReserved, number), TStreamCloser{*this});
  WriteStream(stream.get(), block.get(), BlockSize(), 1);
}

// --- Bitmaps ------------------------------------------------------------------------------

void TBlockManager::CreateBitmaps() {
  blockBitmap_ = std::make_unique<TBlockBitmap>(BlockSize(), superblock_.TotalBlocks());
  inodeBitmap_ = std::make_unique<TBlockBitmap>(BlockSize(), superblock_.TotalBlocks());
}

void TBlockManager::DeleteBitmaps() {
  blockBitmap_.reset();
  inodeBitmap_.reset();
}

void TBlockManager::LoadBitmaps() {
  LoadBitmap(*blockBitmap_, superblock_.BlockBitmapStart());
  LoadBitmap(*inodeBitmap_, superblock_.InodeBitmapStart());
}

void TBlockManager::LoadBitmap(TBlockBitmap& bitmap, uint64_t firstBlock) {
  TStreamHolder stream(OpenStream(superblock_.BitmapBlocks(), sfJournaled, firstBlock), TStreamCloser{*this});
  TBitmapGuard guard(bitmap);
  // The bitmap stays locked during the read, so no other holder of its lock sees a half-loaded
  // image.
  ReadStream(stream.get(), bitmap.Image(), bitmap.ByteSize(), 1);
  for (uint16_t page = 0; page < bitmap.PageCount(); ++page) bitmap.ResetPageDirty(page);
}

void TBlockManager::FlushBitmaps() {
  // Skips a bitmap that does not exist or has no place yet. Block 0 belongs to the superblock, so
  // 0 can stand for "not allocated".
  if (blockBitmap_ && superblock_.BlockBitmapStart() != 0) FlushBitmap(*blockBitmap_, superblock_.BlockBitmapStart());
  if (inodeBitmap_ && superblock_.InodeBitmapStart() != 0) FlushBitmap(*inodeBitmap_, superblock_.InodeBitmapStart());
}

void TBlockManager::FlushBitmap(TBlockBitmap& bitmap, uint64_t firstBlock) {
  TStreamHolder stream(OpenStream(superblock_.BitmapBlocks(), sfJournaled, firstBlock), TStreamCloser{*this});
  TBitmapGuard guard(bitmap);
  const uint64_t pageSize = bitmap.PageSize();
  for (uint16_t page = 0; page < bitmap.PageCount(); ++page) {
    if (!bitmap.IsPageDirty(page)) continue;
    const uint64_t offset = page * pageSize;
    // The last page may be partial: with 4096-byte pages and a 5000-byte bitmap, page 1 starts at
    // 4096 and only 904 bytes are written.
    const uint64_t bytes = std::min<uint64_t>(pageSize, bitmap.ByteSize() - offset);
    SeekStream(stream.get(), offset);
    WriteStream(stream.get(), bitmap.Image() + offset, static_cast<uint32_t>(bytes), 1);
    // Cleared only after the write returned; if it raises, the page stays dirty and a later flush
    // tries it again.
    bitmap.ResetPageDirty(page);
  }
}

// Returns the bitmap to the image the journal holds for it: the last committed one.
void TBlockManager::RestoreBitmap(TBlockBitmap& bitmap, uint64_t firstBlock) {
  TBitmapGuard guard(bitmap);
  const uint64_t pageSize = bitmap.PageSize();
  for (uint16_t page = 0; page < bitmap.PageCount(); ++page) {
    // Page n of the bitmap lies in block firstBlock + n, which holds because the bitmaps are made
    // with the block size as page size.
    const TBlock* committed = journal_->CommittedBlock(firstBlock + page);
    // A page without a committed copy keeps its present bits and its dirty flag.
    if (!committed) continue;
    const uint64_t offset = page * pageSize;
    const uint64_t bytes = std::min<uint64_t>(pageSize, bitmap.ByteSize() - offset);
    std::memcpy(bitmap.Image() + offset, committed->Buffer(), bytes);
    bitmap.ResetPageDirty(page);
  }
}

void TBlockManager::RecountFreeBlocks() {
  TBlockBitmap& bitmap = *blockBitmap_;
  TBitmapGuard guard(bitmap);
  uint64_t used = 0;
  const uint8_t* image = bitmap.Image();
  for (uint32_t i = 0; i < bitmap.ByteSize(); ++i) used += std::popcount(image[i]);
  // The count comes from the bits themselves: 1000 bits with 30 set give 970 free blocks.
  superblock_.SetFreeBlocks(bitmap.BitCount() - used);
}

bool TBlockManager::Recover() {
  if (!superblock_.Mounted()) return false;
  if (!journal_->Replay()) throw RecoverFail();
  return true;
}

// --- Transactions -------------------------------------------------------------------------

void TBlockManager::BeginTransaction() {
  // Asked before the journal's call, after which a transaction is open in either case. A joining
  // call must not replace the record, or a rollback would return to a free count from the middle
  // of the transaction.
  const bool open = journal_->InTransaction();
  journal_->BeginTransaction();
  if (open) return;
  transaction_ = TTransactionRecord{superblock_.FreeBlocks(), {}, {}};
  for (ITransactionListener* listener : listeners_) listener->TransactionBegun();
}

void TBlockManager::Commit() {
  if (!transaction_) {
    journal_->Commit();
    return;
  }
  // The freed blocks become free in the bitmap that this commit writes; should the commit be
  // refused, the rollback restores the bitmap.
  for (const TBlockRange& range : transaction_->Freed) blockBitmap_->ClearRange(range.First, range.Count);
  FlushBitmaps();
  journal_->Commit(transaction_->Freed, transaction_->Allocated);
  // Until the journal has accepted the commit the record stays whole, so that Rollback can use it
  // after an error. The list is moved out here because the reset destroys the record.
  const std::vector<TBlockRange> freed = std::move(transaction_->Freed);
  transaction_.reset();
  for (ITransactionListener* listener : listeners_) listener->TransactionCommitted();
  for (const TBlockRange& range : freed) {
    // Done only after the commit, since a rollback would have made the old contents of these
    // blocks valid again. A range of First 10 and Count 3 forgets 10, 11 and 12.
    for (uint64_t number = range.First; number < range.First + range.Count; ++number) ForgetBlock(number);
  }
}

// The journal rolls back first, so that RestoreBitmap then copies from committed images. Freed
// ranges need no step of their own: their bits are cleared only in Commit, and restoring the
// bitmap covers that case.
void TBlockManager::Rollback() {
  journal_->Rollback();
  if (transaction_) {
    UndoAllocations(transaction_->Allocated);
    if (blockBitmap_) RestoreBitmap(*blockBitmap_, superblock_.BlockBitmapStart());
    if (inodeBitmap_) RestoreBitmap(*inodeBitmap_, superblock_.InodeBitmapStart());
    superblock_.SetFreeBlocks(transaction_->FreeBlocksAtStart);
    transaction_.reset();
  }
  // Listeners are told even when no transaction record was open.
  for (ITransactionListener* listener : listeners_) listener->TransactionRolledBack();
}

void TBlockManager::UndoAllocations(const std::vector<TBlockRange>& allocated) {
  for (const TBlockRange& range : allocated) {
    for (uint64_t number = range.First; number < range.First + range.Count; ++number) {
      journal_->ForgetCommitted(number);
      ForgetBlock(number);
    }
  }
}

// Merges ascending neighbours: 7, 8, 9 and 12 become the ranges {7, 3} and {12, 1}. A 6 after a 7
// starts a new range. Outside a transaction nothing is recorded.
void TBlockManager::RecordAllocation(uint64_t number) {
  if (!transaction_) return;
  std::vector<TBlockRange>& allocated = transaction_->Allocated;
  if (!allocated.empty() && allocated.back().First + allocated.back().Count == number) {
    ++allocated.back().Count;
  } else {
    allocated.push_back({number, 1});
  }
}

// The pointer is borrowed, so a listener must be removed before it is destroyed. It must not add
// or remove listeners from within a notification, because the vector is being iterated then.
void TBlockManager::AddTransactionListener(ITransactionListener* listener) { listeners_.push_back(listener); }

void TBlockManager::RemoveTransactionListener(ITransactionListener* listener) { std::erase(listeners_, listener); }

// --- Life cycle ---------------------------------------------------------------------------

void TBlockManager::StartThreads() {
  scheduler_->Resume();
  journal_->Start();
  std::this_thread::sleep_for(settings_.StartPause);
}

void TBlockManager::Unmount() {
  std::exception_ptr failure;
  // Runs a step and keeps only the first error, so that a failure does not keep the later steps
  // from running.
  auto attempt = [&failure](auto&& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  attempt([this] {
    BeginTransaction();
    try {
      FlushBitmaps();
      WriteSuperblock();
      Commit();
    } catch (...) {
      Rollback();
      throw;
    }
  });
  attempt([this] { journal_->Stop(); });
  attempt([this] { FlushAll(); });
  // Only a container that holds everything is marked clean: otherwise the next mount replays.
  if (!failure) {
    attempt([this] {
      superblock_.SetMounted(false);
      WriteSuperblock();
    });
  }
  attempt([this] { FlushAll(); });
  // Stopped only after the last flush, whose writes go through the scheduler.
  scheduler_->Stop();
  DropAll();
  {
    TCritGuard guard(cacheLock_);
    // A number left here would make a later fetch of that block return zeros instead of reading
    // the container.
    fresh_.clear();
  }
  DeleteBitmaps();
  // Raised last, so that the threads are stopped and the memory is released on failure too.
  if (failure) std::rethrow_exception(failure);
}

}  // namespace EFS
