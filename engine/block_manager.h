#pragma once
// The block layer of one file system: the superblock and the container's layout, the two
// allocation bitmaps, the least-recently-used block cache, the data streams through which every
// structure is read and written, and the I/O scheduler and journal it owns.
//
// Block numbers are unsigned 64-bit. A detached block is one the journal holds: it is neither
// entered in the block cache nor pinned by the block manager.
//
// Freeing inside a transaction takes effect when the transaction commits: until then the freed
// blocks stay marked used, so nothing can reuse them before the free is final, and a rollback
// simply forgets the free. A rollback also undoes the transaction's allocations and returns both
// bitmaps and the free counts to their committed state, then tells the transaction listeners.
#include <algorithm>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/block.h"
#include "engine/block_bitmap.h"
#include "engine/block_manager_settings.h"
#include "engine/container.h"
#include "engine/crypto_module.h"
#include "engine/data_stream.h"
#include "engine/efexception.h"
#include "engine/eflocks.h"
#include "engine/superblock.h"
#include "engine/transaction.h"
#include "engine/transaction_listener.h"

namespace EFS {

class TScheduler;
class TJournal;

class TBlockManager {
 public:
  class Err : public EFException {
   public:
    using EFException::EFException;
    // A journaled fetch of a block that the block cache holds.
    Err() : EFException(u"Block collision!") {}
  };
  class OutOfBlocksErr : public Err {
   public:
    OutOfBlocksErr() : Err(u"No free blocks available!") {}
  };
  class OutOfDataStreamErr : public Err {
   public:
    OutOfDataStreamErr() : Err(u"Could not remove the data stream!") {}
  };
  // The journal cannot be read at recovery; the catcher supplies its own text.
  class RecoverFail : public Err {
   public:
    RecoverFail() : Err(u"") {}
  };

  // The scheduler and the journal writer are created suspended; StartThreads runs them.
  explicit TBlockManager(IContainer* container = nullptr, const TBlockManagerSettings& settings = {});
  // Stops threads an unmount did not stop; groups still queued for the journal are dropped.
  ~TBlockManager();
  TBlockManager(const TBlockManager&) = delete;
  TBlockManager& operator=(const TBlockManager&) = delete;

  void SetContainer(IContainer* container);
  void SetCryptoModule(ICryptoModule* crypto);
  const TBlockManagerSettings& Settings() const { return settings_; }

  // --- Superblock and layout ---------------------------------------------------------------
  TSuperblock& Superblock() { return superblock_; }
  // Fills the image of a new file system over total blocks (random bytes included). Raises
  // Err when the block size is not 4096 or the container needs a bitmap stream longer than
  // 255 blocks.
  void InitSuperblock(uint16_t blockSize, uint64_t totalBlocks, ICryptoModule& crypto);
  // Allocates, first fit, blocks 0 and 1, the block and inode bitmap streams (journaled) and
  // the journal (write-through, kept) and stores their places in the superblock. Inside a
  // transaction, after CreateBitmaps. Raises OutOfBlocksErr when the journal does not fit.
  void AllocateLayout();
  // Reads block 0 (upgrading an older superblock in the image) and unwraps the stored master
  // key into the crypto module. Raises EFIntegrityException for a block 0 that holds no usable
  // superblock; the caller then tries ReadBackupSuperblock.
  void ReadSuperblock();
  // The same from the copy in block 1, which must hold a whole superblock of version 3.
  void ReadBackupSuperblock();
  // Writes the image and the wrapped key to block 0 and, for version 3, to block 1; both are
  // on the container when it returns.
  void WriteSuperblock();

  // Makes both bitmaps for the image's geometry; DeleteBitmaps destroys them.
  void CreateBitmaps();
  void DeleteBitmaps();
  // Reads both bitmaps' whole images from their streams; every page is then clean.
  void LoadBitmaps();
  // Writes the dirty pages of both bitmaps into their journaled streams; inside a transaction.
  void FlushBitmaps();
  TBlockBitmap* GetBlockBitmap() { return blockBitmap_.get(); }
  TBlockBitmap* GetInodeBitmap() { return inodeBitmap_.get(); }

  // Replays the journal when the superblock says the file system was left mounted: false when
  // it was not. Raises RecoverFail when the journal has no valid header.
  bool Recover();

  // --- Blocks --------------------------------------------------------------------------------
  bool IsCached(uint64_t number);
  // The cached block, pinned and idle, or null.
  TBlock* GetCachedBlock(uint64_t number);
  // A block ready to be overwritten: pinned unless detached. A block whose bitmap bit is clear
  // is taken into use (its bit set) and comes zeroed, without a read. Raises Err for a
  // detached fetch of a cached block; null when the number lies beyond the bitmap.
  TBlock* GetBlockForWrite(bool detached, uint64_t number);
  // The block with its data: pinned unless detached. A block allocated and not yet written
  // reads as zeros. A detached fetch of a cached block gets a copy, so that the cache's block
  // never has two owners.
  TBlock* GetBlockForRead(bool detached, uint64_t number);
  // Takes one pin off; the last user's release of a dirty write-through block writes it and
  // waits until it is on the container.
  void ReleaseBlock(TBlock* block);
  // Sets the block's bit; the block needs no read before its first write.
  void MarkBlockUsed(uint64_t number);
  // For a freed block: waits for its I/O and drops it from the cache without writing it.
  void ForgetBlock(uint64_t number);
  // Hand the block to the scheduler; a write waits exactly when the block is write-through,
  // a read always waits. Blocks 0 and (version 3) 1 go in plain.
  void ScheduleWrite(TBlock* block);
  void ScheduleRead(TBlock* block);
  // Writes every dirty cached block that nobody holds (but for the skipped ones: blocks about to
  // be freed), and the detached blocks with them, and waits until all blocks that were being
  // written are on the container; raises the first block's write error.
  void FlushAll(std::span<const TBlockRange> skipped = {}, std::span<TBlock* const> detached = {});
  // Destroys every cached block without writing anything.
  void DropAll();
  uint32_t CachedBlockCount();

  // --- Data streams --------------------------------------------------------------------------
  // A stream over up to count consecutive free blocks (0xFFFF counts as 0xFFFE). When no free
  // run is that long the stream is shorter: callers check its count. Raises OutOfBlocksErr
  // only when no block is free. Inside a transaction: the bitmaps are flushed.
  TDataStream* AllocStream(uint16_t count, uint8_t flags);
  // A stream record over blocks already in use; CloseStream frees the record only.
  TDataStream* OpenStream(uint16_t count, uint8_t flags, uint64_t firstBlock);
  void CloseStream(TDataStream* stream);
  void SeekStream(TDataStream* stream, uint64_t position);
  // Writes size x count bytes at the position and advances it. A write that would pass the
  // stream's last block raises Err and writes nothing.
  void WriteStream(TDataStream* stream, const void* source, uint32_t size, uint32_t count);
  // Reads up to size x count bytes at the position, advances it, and returns the bytes read.
  uint64_t ReadStream(TDataStream* stream, void* destination, uint32_t size, uint32_t count);
  // Hands the reads of the blocks under the stream's next bytes to the scheduler and returns
  // at once: they enter the cache, for a read that comes soon. Blocks already cached are left
  // alone, and so are journaled streams, which are read through the journal.
  void StartReading(const TDataStream& stream, uint64_t bytes);
  // Grows the stream in place by up to count free blocks right behind it; returns how many.
  uint16_t ExtendStream(TDataStream* stream, uint16_t count);
  // Returns the stream's blocks to the free pool when the transaction commits; the free count
  // grows at once. Raises OutOfDataStreamErr when the range passes the bitmap's end, and
  // TJournal::Err outside a transaction.
  void FreeStream(TDataStream* stream);

  // --- Transactions and life cycle -----------------------------------------------------------
  // Opens a transaction and tells the transaction listeners; inside one, joins it.
  void BeginTransaction();
  // Makes the transaction's changes visible and hands them to the journal, then tells the
  // transaction listeners. An error leaves the transaction open for Rollback.
  void Commit();
  void Rollback();
  void AddTransactionListener(ITransactionListener* listener);
  void RemoveTransactionListener(ITransactionListener* listener);
  TJournal& Journal() { return *journal_; }

  // Runs the scheduler and the journal writer, then pauses (Settings().StartPause).
  void StartThreads();
  // Writes everything, stops both threads and clears the mounted flag. When anything did not
  // reach the container the flag stays set (the next mount replays the journal), the threads
  // are stopped all the same, and the first error passes out.
  void Unmount();

 private:
  friend class TJournal;

  using TLruList = std::list<TBlock*>;

  // What a rollback must undo besides the journal's copies.
  struct TTransactionRecord {
    uint64_t FreeBlocksAtStart = 0;
    std::vector<TBlockRange> Allocated;
    std::vector<TBlockRange> Freed;
  };

  uint16_t BlockSize() const { return superblock_.BlockSize(); }
  bool IsPlainBlock(uint64_t number) const;
  void ReadSuperblockFrom(uint64_t number, bool backup);
  void WriteSuperblockTo(uint64_t number, std::span<const uint8_t> wrappedKey);
  void LoadBitmap(TBlockBitmap& bitmap, uint64_t firstBlock);
  void FlushBitmap(TBlockBitmap& bitmap, uint64_t firstBlock);
  void RestoreBitmap(TBlockBitmap& bitmap, uint64_t firstBlock);
  void RecountFreeBlocks();

  // Block cache.
  uint32_t Quota() const;
  TBlock* FindCached(uint64_t number);
  void MoveToMostRecent(TBlock* block);
  TBlock* Enter(TBlock* block);
  // Before it waits for a block's transfer, it hands the caller's reads entered busy and not yet
  // submitted to the scheduler: a thread never waits on a block that only it can submit.
  void MakeRoomForOneMore(std::vector<TBlock*>* unsubmittedReads = nullptr);
  // Room for count more blocks. With reused, the buffers of the blocks evicted for them (up to
  // count) are kept there unwiped instead of going back to the pool: only blocks that overwrite
  // them whole before anybody sees them may take them, and the rest must be given back.
  void MakeRoom(uint32_t count, std::vector<TBlock*>* unsubmittedReads, std::vector<uint8_t*>* reused);
  TBlock* EvictBlocks(uint32_t count, std::vector<uint8_t*>* reused);
  void Evict(std::unordered_map<uint64_t, TLruList::iterator>::iterator entry, uint32_t count,
             std::vector<uint8_t*>* reused);
  // Under the cache lock: takes the block out of the list and the index, or moves it to the end.
  void Unlink(std::unordered_map<uint64_t, TLruList::iterator>::iterator entry);
  void MoveToEnd(TLruList::iterator position);
  bool IsFresh(uint64_t number);
  bool TakeFresh(uint64_t number);
  TBlock* FetchFromContainer(uint64_t number, bool read, bool overwritten = false);
  // A reserved block whose bit is clear raises EFIntegrityException instead of being taken into
  // use: the writer may be a thread other than the one whose transaction is open.
  TBlock* FetchForWrite(bool detached, uint64_t number, bool wholeBlock, bool reserved = false);
  // Writes up to count whole blocks from first on, as far as none of them is cached, and hands
  // them to the scheduler as one run; returns how many it wrote. The blocks enter the cache
  // filled, so nobody sees them before they hold the source's bytes.
  uint32_t WriteUncachedRun(uint64_t first, const uint8_t* source, uint32_t count);
  // Sets the bits of the blocks from first on that are still free, as a write into them does;
  // returns how many of them lie within the bitmap.
  uint32_t TakeIntoUse(uint64_t first, uint32_t count);
  void Submit(TBlock* block, uint8_t operation, bool wait);
  // Hands the blocks to the scheduler together, without waiting.
  void Submit(std::span<TBlock* const> blocks, uint8_t operation);
  // The same in block order, so that the scheduler moves neighbours in one transfer.
  void SubmitInBlockOrder(std::vector<TBlock*>& blocks, uint8_t operation);
  static void RaiseTransferError(uint32_t code);

  // Streams and allocation.
  // The blocks of one stream read, fetched in order, with the blocks still to come read ahead.
  class TReadAhead {
   public:
    // Over the bytes from the stream's position on.
    TReadAhead(TBlockManager& manager, const TDataStream& stream, uint64_t bytes);
    // The block, pinned and idle, as GetBlockForRead gives it.
    TBlock* Fetch(uint64_t number);
    // Hands the reads of the read's own blocks, up to the window, to the scheduler, fetching
    // none of them.
    void Start() {
      if (next_ < end_) ReadUpTo(std::min(end_, next_ + window_));
    }

   private:
    void ReadUpTo(uint64_t end);

    TBlockManager& manager_;
    uint64_t window_ = 0;
    uint64_t next_ = 0;   // the first block not yet read ahead
    uint64_t end_ = 0;    // the end of the read's own blocks
    uint64_t limit_ = 0;  // the end of what is read ahead
  };
  // Takes a block whose read failed out of the cache and drops the caller's pin.
  void DropFailedRead(TBlock* block);
  uint64_t StreamBytes(const TDataStream& stream) const;
  void WriteThrough(const std::vector<TBlock*>& blocks);
  uint64_t FindFreeRun(uint64_t wanted, uint64_t& found);
  void TakeRange(const TDataStream& stream, uint64_t first, uint64_t count);
  void RecordAllocation(uint64_t number);
  void UndoAllocations(const std::vector<TBlockRange>& allocated);

  IContainer* container_;
  ICryptoModule* crypto_ = nullptr;
  TBlockManagerSettings settings_;

  // The least-recently-used cache, oldest first, under cacheLock_.
  TLruList lru_;
  std::unordered_map<uint64_t, TLruList::iterator> lruIndex_;
  uint32_t lruCount_ = 0;
  // Where the next eviction sweep starts; the end stands for the oldest block.
  TLruList::iterator sweep_ = lru_.end();
  // Blocks a sweep passes without evicting before it settles for waiting on one in flight.
  static constexpr uint32_t kSweepPassLimit = 64;
  // A stream write of at least this many whole blocks in a row writes them as runs, started at
  // once: such a write is part of a long one, whose blocks are not written again soon.
  static constexpr uint32_t kWholeRunBlocks = 8;
  // Blocks whose read failed, out of the index, until an eviction sweep finds them unpinned.
  std::vector<TBlock*> dropped_;
  // Allocated blocks whose container data is of no value: their first fetch needs no read.
  std::unordered_set<uint64_t> fresh_;
  TCritSection cacheLock_;

  std::unique_ptr<TScheduler> scheduler_;
  std::unique_ptr<TJournal> journal_;
  TSuperblock superblock_;
  std::unique_ptr<TBlockBitmap> blockBitmap_;
  std::unique_ptr<TBlockBitmap> inodeBitmap_;

  std::optional<TTransactionRecord> transaction_;
  std::vector<ITransactionListener*> listeners_;
};

}  // namespace EFS
