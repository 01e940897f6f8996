#pragma once
// The redo journal of one file system. Journaled streams (bitmaps, inode records, extension
// blocks, directory data) read and write private copies inside a transaction; Commit folds a
// transaction's changed blocks into the journal cache, which later reads see, and into the open
// group. The journal cache keeps what the container does not hold yet; blocks whose groups are
// written go when it grows past its limit. A group goes to the writer thread when it holds GroupBlockLimit blocks or
// HandOverInterval has passed since the last hand-over; the writer lays it down in the journal
// area as one record, marks it complete, writes its blocks home and marks it written. At the
// next mount after a crash, Replay writes home every complete group not marked written.
//
// File data is ordered before the metadata that points at it: before a group is handed over,
// every dirty block of the block cache reaches the container. The group's images of blocks its
// transactions took into use (a new inode record, a folder's new block) go with that data, in
// the same transfers where they lie beside it: no committed state points at them yet, so they
// count for nothing until the group is written, and the writer need not write them home again.
// A freed block takes new data only once every group that frees it or holds an old image of it
// has been written.
//
// A failure of the writer (a block that could not be written, or a journal block that the block
// bitmap marks free, which it never takes into use) is kept: the next BeginTransaction,
// Commit or Stop raises it, and nothing more is written by the writer, so the container keeps
// its mounted flag and the next mount replays what the journal holds.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/block.h"
#include "engine/block_cache.h"
#include "engine/block_manager_settings.h"
#include "engine/blocking_queue.h"
#include "engine/data_stream.h"
#include "engine/efexception.h"
#include "engine/efthread.h"
#include "engine/journal_format.h"
#include "engine/transaction.h"
#include "platform/clock.h"
#include "platform/manual_reset_event.h"

namespace EFS {

class TBlockManager;

class TJournal final : public TEFThread {
 public:
  class Err : public EFException {
   public:
    using EFException::EFException;
  };

  // Groups in flight at most: BeginTransaction waits while all are queued or being written. Each
  // holds a copy of up to GroupBlockLimit blocks, so this bounds the memory a writer that falls
  // behind the callers costs (32 x 100 blocks: 12.5 MiB); the callers can go no faster than the
  // writer for long anyway.
  static constexpr size_t kGroupCount = 32;
  static constexpr std::chrono::milliseconds kStopPoll{500};
  // The longest gap between two blocks read ahead that is read with them.
  static constexpr uint64_t kReadOverGapBlocks = 16;

  TJournal(TBlockManager& manager, const TJournalSettings& settings);
  // Stops the writer without writing the groups still queued.
  ~TJournal() override;

  // Forgets the stream record and runs the writer thread.
  void Start();

  // Opens a group when none is open and a transaction when none is open; nothing otherwise.
  void BeginTransaction();
  bool InTransaction() const { return handle_ != nullptr; }
  // The open transaction's private copy of the block, pinned. Raises Err "There is no active
  // transaction!" outside a transaction.
  TBlock* GetBlockForWrite(uint64_t number);
  // The newest version of the block, pinned: the transaction's copy, else the committed one.
  TBlock* GetBlockForRead(uint64_t number);
  void ReleaseBlock(TBlock* block);
  // Reads the blocks the journal cache lacks all at once, several transfers in flight, and keeps
  // them in the journal cache, so that the reads that follow find them there. Short gaps between
  // them are read too, so that neighbours with a gap go as one transfer; of a gap only the inode
  // records are kept. Blocks the block cache holds or that were taken into use unwritten are
  // left to those reads; a block that cannot be read is left out, and its own read raises the
  // error. Without keepGapInodes, the blocks of a gap are all read over and dropped.
  void ReadAhead(std::span<const uint64_t> numbers, bool keepGapInodes = true);
  // Whether the newest version of the block is on the container alone: neither the open
  // transaction, the journal cache nor the block cache holds it, and it was not taken into use
  // unwritten. Such a block is read before it is changed.
  bool OnlyContainerHolds(uint64_t number);
  // The committed blocks the journal cache aims to hold.
  uint32_t CacheBlockLimit() const { return settings_.CacheBlockLimit; }
  // Takes a block into the journal cache for a journaled stream; a free block's bit is set.
  void AddBlock(uint64_t number);
  // Folds the transaction into the journal cache and the open group, which also records the
  // blocks it freed and the blocks it took into use. Raises, leaving the transaction open, when
  // the writer has failed, when the transaction does not fit into the journal, or when file data
  // could not be written before a hand-over.
  void Commit(std::span<const TBlockRange> freed = {}, std::span<const TBlockRange> taken = {});
  // Destroys the transaction's private copies; the group stays open.
  void Rollback();
  // Outside a transaction: hands the open group over at once, writes the block cache's dirty
  // file data and waits until every group handed over has been written, so that all committed
  // changes survive a crash. Raises the failure of any of these writes.
  void Flush();
  // Hands over the open group, lets the writer write every queued group, ends the thread and
  // clears the journal cache. Raises the writer's failure, if any, once the thread has ended.
  void Stop();
  // Recovery at mount: writes home every complete group of the journal that is not marked
  // written, then starts the journal afresh and reloads the bitmaps and the free counts.
  // False when the journal has no valid header.
  bool Replay();

  // Waits until the blocks of the run may take new data: no group that still has to reach the
  // container frees one of them (its old owner would see the new data after a crash) or holds
  // an old image of one (it would land on the new data). A group still open that frees one is
  // handed over first. Inside a transaction.
  void WaitUntilReusable(uint64_t first, uint64_t count);
  // Waits until every group handed over has been written.
  void WaitUntilWritten();
  // Drops the journal cache's version of the block, if any.
  void ForgetCommitted(uint64_t number);
  // The journal cache's version of the block (the last committed one), or null.
  TBlock* CommittedBlock(uint64_t number);

 protected:
  void Execute() override;

 private:
  using TGroup = std::unique_ptr<TTransaction>;

  void RaiseFailure();
  void KeepFailure(std::exception_ptr failure);
  uint64_t NextGroupId();
  uint64_t JournalBytes() const;

  // Commit.
  size_t UnionCount(TTransaction& group);
  bool Fits(size_t blocks) const;
  bool HandOverDue(size_t blocksAfterFold) const;
  void Fold(std::span<const TBlockRange> freed, std::span<const TBlockRange> taken);
  // Writes the file data and the open group's images of the blocks it took into use (but for
  // the freed ones), before the group is handed over.
  void FlushBeforeHandOver(std::span<const TBlockRange> freed);
  void FoldCopy(TBlockCache& cache, const TBlock& copy);
  void HandOver();
  void HandOverOpenGroup();
  void Recycle(TGroup group);
  bool Pending(uint64_t first, uint64_t count);
  // Whether the blocks from first to end may be read, and dropped, with their neighbours.
  bool MayReadOver(uint64_t first, uint64_t end);
  // Keeps the journal cache near its limit by dropping blocks that their home places hold.
  void TrimCache();

  // Writer thread.
  void WriteGroup(TTransaction& group);
  void OpenStream();
  void WriteHeader(uint64_t end);
  void WriteRecord(uint64_t offset, const JournalFormat::TRecordHeader& record);
  void WriteHome(const std::vector<TBlock*>& blocks);
  void GroupDone(TTransaction& group);

  // Replay.
  struct TReplayedGroup;
  bool ReadAt(TDataStream& stream, uint64_t offset, void* destination, uint64_t bytes);
  void ReadGroups(TDataStream& stream, uint64_t end, std::vector<std::unique_ptr<TReplayedGroup>>& groups);
  void WriteReplayedGroup(TReplayedGroup& group);

  TBlockManager& manager_;
  TJournalSettings settings_;

  TBlockingQueue<TGroup> committed_;
  TBlockingQueue<TGroup> freePool_;
  TGroup open_;
  std::unique_ptr<TJournalHandle> handle_;
  Platform::Clock::time_point lastHandOver_;
  bool handOverNow_ = false;
  // The newest committed version of the journaled blocks in use: every block a group not yet
  // written holds, every bitmap page, and as many others as the limit allows.
  TBlockCache cache_;
  // The size at which the cache is trimmed next: a trim that could drop little waits for growth.
  uint32_t trimAt_ = 0;
  Platform::ManualResetEvent wake_{false};
  std::unique_ptr<TDataStream> stream_;
  uint64_t lastGroupId_ = 0;

  // Of the groups handed to the writer and not yet written: the blocks they hold an image of,
  // with the number of such groups, and the blocks they free, by group id; the writer's
  // failure. Shared by the writer and the threads that commit.
  std::mutex pendingMutex_;
  std::condition_variable pendingWritten_;
  std::unordered_map<uint64_t, uint32_t> pending_;
  std::unordered_map<uint64_t, std::vector<TBlockRange>> pendingFrees_;
  std::exception_ptr failure_;
  bool discardQueued_ = false;
};

}  // namespace EFS
