#pragma once
// TInodeManager creates, reads, writes and deletes inode records, and keeps the inodes in use
// in a cache; one without pins and without unwritten changes may be dropped and read again. Records, ExtentBlocks and
// index blocks are written through journaled streams, so each change is part of the caller's transaction. Called under
// the file system's lock only; the cache has no lock of its own.
//
// When a transaction is rolled back, every cached inode it changed returns to its state in
// memory at the transaction's start, so the changes of committed transactions stay even when
// only a later write puts them into the record (the modification time of a write in place).
// An inode created by the rolled-back transaction leaves the cache (its object lives on until
// DropAll, but can no longer be written). An inode deleted by the rolled-back transaction exists
// again: GetInode reads it afresh from its record.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/efexception.h"
#include "engine/inode.h"
#include "engine/transaction_listener.h"

namespace EFS {

class TBlockBitmap;
class TBlockManager;

class TInodeManager final : private ITransactionListener, private IInodeChangeListener {
 public:
  class InvalidInodeErr : public EFIntegrityException {
   public:
    static constexpr const char16_t* kBadSignature = u"Invalid inode signature!";
    static constexpr const char16_t* kNoSuchInode = u"Inode does not exist!";
    explicit InvalidInodeErr(const char16_t* message) : EFIntegrityException(message) {}
  };

  // The block manager must outlive the inode manager.
  explicit TInodeManager(TBlockManager* blockManager);
  ~TInodeManager();
  TInodeManager(const TInodeManager&) = delete;
  TInodeManager& operator=(const TInodeManager&) = delete;

  // The block manager's inode bitmap, handed over at format and mount.
  void SetInodeBitmap(TBlockBitmap* bitmap) { inodeBitmap_ = bitmap; }

  // A new inode in a newly allocated block, with all three times now, its record written and
  // cached, without pins. Inside a transaction; raises TBlockManager::OutOfBlocksErr when the
  // container is full.
  TInode* CreateInode(const TInode* parent, uint16_t attributes);
  // The inode, pinned; read and cached on first use. Raises InvalidInodeErr "Inode does not
  // exist!" when its bit in the inode bitmap is clear, without reading.
  TInode* GetInode(uint64_t number);
  void ReleaseInode(TInode* inode) { inode->Unpin(); }
  // Reads the records of the inodes not yet cached together, several transfers in flight, so
  // that the GetInode calls that follow find them in the journal cache. Numbers GetInode would
  // refuse are skipped; it raises its error as before.
  void ReadAhead(std::span<const uint64_t> numbers);
  // The cached inode, pinned, or null.
  TInode* LookupInode(uint64_t number);
  bool IsCached(uint64_t number) const { return cache_.contains(number); }
  size_t CachedCount() const { return cache_.size(); }
  // Drops the cached inode of that number when nobody pins it, its record holds all of it and no
  // transaction is open; the next GetInode reads it again.
  void DropUnused(uint64_t number);
  // Caches the inode unless its number is cached already; returns the cached one.
  TInode* AddToCache(std::unique_ptr<TInode> inode);

  // Writes the inode's record, its ExtentBlocks and its index block, allocating those it now
  // needs and freeing those it no longer needs. Inside a transaction.
  void WriteInode(TInode* inode);
  // Replaces the inode's fields and extents with its record. Raises InvalidInodeErr "Invalid
  // inode signature!" for a block that holds no inode record, leaving the inode as it was.
  void ReadInode(TInode* inode);
  // Frees every extent that begins at or beyond the inode's size, then writes the inode. An
  // extent in which the size ends stays whole. Inside a transaction.
  void TrimExtents(TInode* inode);
  // Frees the inode's extents, ExtentBlocks, index block and own block, clears its bit and
  // destroys it when this manager holds it; the pointer becomes null. Inside a transaction.
  void DeleteInode(TInode*& inode);
  // Destroys every inode (unmount).
  void DropAll();

 private:
  using TCache = std::unordered_map<uint64_t, std::unique_ptr<TInode>>;

  void InodeChanging(TInode& inode, bool extents) override;
  void TransactionBegun() override;
  void TransactionCommitted() override;
  void TransactionRolledBack() override;

  void RequireInodeBit(uint64_t number) const;
  uint64_t AllocateBlock();
  void FreeBlocks(uint64_t first, uint16_t count);
  void FreeExtensionBlocks(TInode& inode);
  // Writes the ExtentBlocks from the one that holds the first changed extent, all of them and
  // the index block when their list changes.
  void WriteExtensionBlocks(TInode& inode, size_t needed, bool listChanges);
  // Keeps the object alive for whoever still points at it, but out of reach of lookups.
  void Retire(TCache::iterator position);

  TBlockManager* blockManager_;
  TBlockBitmap* inodeBitmap_ = nullptr;
  TCache cache_;
  // An inode as it was before its first change in the open transaction; its extents only once
  // they change, so that a change that leaves them alone (a folder's record count and time)
  // copies none of the thousands a large folder has.
  struct TSnapshot {
    TInode::TState state;
    bool withExtents = false;
  };
  // While a transaction is open: every cached inode it changed.
  std::optional<std::unordered_map<uint64_t, TSnapshot>> transaction_;
  std::vector<std::unique_ptr<TInode>> retired_;
};

}  // namespace EFS
