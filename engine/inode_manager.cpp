/*
 * Turns inode objects into on-disk records and back, and keeps the objects consistent with a
 * transaction that may be undone. A record holds a header and the first extents; further extents
 * go to ExtentBlocks, whose numbers an index block lists, so writing and reading walk the same
 * three levels. Callers change an inode's state in memory and then have it written, which is when
 * extension blocks are allocated or freed to match. The cache, the open transaction's snapshots
 * and the retired objects are keyed or held so that one inode number has at most one reachable
 * object. Change notices must arrive before the change itself, because the snapshot taken then is
 * what a rollback restores.
 */
#include "engine/inode_manager.h"

#include <algorithm>
#include <array>

#include "engine/block_bitmap.h"
#include "engine/block_manager.h"
#include "engine/efilesystem.h"
#include "engine/inode_format.h"
#include "engine/journal.h"
#include "platform/wall_clock.h"

namespace EFS {

using namespace InodeFormat;

namespace {

// A stream record closed when it goes out of scope.
class TStreamRecord {
 public:
  TStreamRecord(TBlockManager& manager, TDataStream* stream) : manager_(manager), stream_(stream) {}
  ~TStreamRecord() { manager_.CloseStream(stream_); }
  // A copy would close the same stream twice. OpenBlock can still return the object by value,
  // because a returned temporary is built directly in the caller's variable.
  TStreamRecord(const TStreamRecord&) = delete;
  TStreamRecord& operator=(const TStreamRecord&) = delete;

  TDataStream* operator->() const { return stream_; }
  TDataStream* get() const { return stream_; }

 private:
  TBlockManager& manager_;
  TDataStream* stream_;
};

TStreamRecord OpenBlock(TBlockManager& manager, uint64_t number) {
  return TStreamRecord(manager, manager.OpenStream(1, sfJournaled, number));
}

ExtentRecord ToRecord(const TDataStream& extent) { return {extent.FirstBlock, extent.BlockCount}; }

// A record stores only the first block and the count, so the flags are not read back from it but
// chosen by the caller.
TDataStream ToExtent(const ExtentRecord& record, uint8_t flags) {
  TDataStream extent;
  extent.FirstBlock = record.firstBlock;
  extent.BlockCount = record.blockCount;
  extent.Flags = flags;
  return extent;
}

int32_t Now() { return static_cast<int32_t>(Platform::WallClockSeconds()); }

}  // namespace

TInodeManager::TInodeManager(TBlockManager* blockManager) : blockManager_(blockManager) {
  blockManager_->AddTransactionListener(this);
}

// The listener is removed before the inodes go, so no transaction event can reach a manager that
// is being taken apart.
TInodeManager::~TInodeManager() {
  blockManager_->RemoveTransactionListener(this);
  DropAll();
}

TInode* TInodeManager::CreateInode(const TInode* parent, uint16_t attributes) {
  // The block's number becomes the inode's number, which is how GetInode later finds the record
  // without any table.
  const uint64_t number = AllocateBlock();
  // A block the block bitmap called free that is an inode already: the bitmap is damaged, and
  // the new inode would share the old one's record and object.
  if (inodeBitmap_->TestBit(number) || cache_.contains(number)) throw InvalidInodeErr(InvalidInodeErr::kBadSignature);
  inodeBitmap_->SetBit(number);

  auto inode = std::make_unique<TInode>(number);
  TInode::TState& state = inode->state_;
  state.parent = parent ? parent->Number() : 0;
  state.creationTime = state.modificationTime = state.accessTime = Now();
  state.attributes = attributes;
  // Caching comes before the write because it sets the listener: the write's change notice then
  // records the new inode in the open transaction, and a rollback can find and retire it.
  TInode* cached = AddToCache(std::move(inode));

  WriteInode(cached);
  blockManager_->FlushBitmaps();
  return cached;
}

// The bit is tested even when the inode is cached. Both ways out add exactly one pin, LookupInode
// for a cached inode and the last step here for a fresh one, so one ReleaseInode balances either.
TInode* TInodeManager::GetInode(uint64_t number) {
  RequireInodeBit(number);
  TInode* inode = LookupInode(number);
  if (inode) return inode;

  // The inode enters the cache only after its record was read, so a failed read destroys the
  // object and leaves no half-filled entry behind.
  auto fresh = std::make_unique<TInode>(number);
  ReadInode(fresh.get());
  inode = AddToCache(std::move(fresh));
  inode->Pin();
  return inode;
}

void TInodeManager::ReadAhead(std::span<const uint64_t> numbers) {
  std::vector<uint64_t> records;
  records.reserve(numbers.size());
  const TSuperblock& superblock = blockManager_->Superblock();
  for (uint64_t number : numbers) {
    // What GetInode would refuse, or find cached, is not read.
    if (number >= inodeBitmap_->BitCount() || cache_.contains(number) || !inodeBitmap_->TestBit(number) ||
        !superblock.IsClearOfLayout(number, 1)) {
      continue;
    }
    records.push_back(number);
  }
  blockManager_->Journal().ReadAhead(records);
}

TInode* TInodeManager::LookupInode(uint64_t number) {
  const auto position = cache_.find(number);
  if (position == cache_.end()) return nullptr;
  position->second->Pin();
  return position->second.get();
}

void TInodeManager::DropUnused(uint64_t number) {
  // CreateInode returns an inode without pins, so during a transaction a pin count of zero does
  // not prove that nobody uses it. A rollback also restores only the inodes it still finds in the
  // cache.
  if (transaction_) return;
  const auto position = cache_.find(number);
  if (position == cache_.end()) return;
  const TInode& inode = *position->second;
  if (inode.Pins() > 0 || inode.state_.unwritten) return;
  cache_.erase(position);
}

TInode* TInodeManager::AddToCache(std::unique_ptr<TInode> inode) {
  // When the number is taken, try_emplace leaves its argument unmoved: the inode passed in is
  // destroyed on return and the caller gets the one cached earlier. Callers must go on with the
  // returned pointer, not their own.
  const auto [position, added] = cache_.try_emplace(inode->Number(), std::move(inode));
  if (added) position->second->listener_ = this;
  return position->second.get();
}

void TInodeManager::WriteInode(TInode* inode) {
  const size_t extentCount = inode->ExtentCount();
  if (extentCount > kMaxExtents) throw TInode::TooManyExtentsErr();
  // A stale inode (its creation rolled back) must not write into a block that is free again.
  RequireInodeBit(inode->Number());
  TInode::TState& state = inode->state_;
  const size_t needed = ExtensionBlocksFor(extentCount);
  // The second test catches a state in which the block count matches but the index block does not,
  // such as zero ExtentBlocks with an index block still set.
  const bool extensionListChanges = needed != state.extensionBlocks.size() || (needed > 0) != (state.indexBlock != 0);
  // This must stay ahead of the allocating and freeing below, since the snapshot has to copy the
  // old index block and ExtentBlock list.
  inode->Changing(extensionListChanges || state.unwrittenExtentsFrom != TInode::kExtentsWritten);

  if (needed == 0)
    FreeExtensionBlocks(*inode);
  else if (state.indexBlock == 0)
    state.indexBlock = AllocateBlock();

  // The header is filled in only now because it names the index block, which may just have been
  // allocated or freed.
  InodeHeader header;
  header.number = inode->Number();
  header.parent = state.parent;
  header.size = state.size;
  // The signed times are stored by their bits: -1 becomes 0xFFFFFFFF, and ReadInode casts it back
  // to -1.
  header.creationTime = static_cast<uint32_t>(state.creationTime);
  header.modificationTime = static_cast<uint32_t>(state.modificationTime);
  header.accessTime = static_cast<uint32_t>(state.accessTime);
  header.attributes = state.attributes;
  header.extentCount = static_cast<uint32_t>(extentCount);
  header.extensionBlockCount = static_cast<uint16_t>(needed);
  header.indexBlock = state.indexBlock;

  std::vector<ExtentRecord> direct;
  for (size_t i = 0; i < extentCount && i < kDirectExtents; ++i) direct.push_back(ToRecord(state.extents[i]));

  std::array<uint8_t, kRecordSize> record;
  EncodeHeader(header, std::span(record).first<kHeaderSize>());
  EncodeDirectExtents(direct, std::span(record).subspan<kHeaderSize, kDirectExtentBytes>());
  {
    TStreamRecord stream = OpenBlock(*blockManager_, inode->Number());
    blockManager_->WriteStream(stream.get(), record.data(), kRecordSize, 1);
  }
  if (needed > 0) WriteExtensionBlocks(*inode, needed, extensionListChanges);
  // These marks are cleared last, so an exception in a step above does not make unwritten changes
  // look written.
  state.unwritten = false;
  state.unwrittenExtentsFrom = TInode::kExtentsWritten;
}

void TInodeManager::WriteExtensionBlocks(TInode& inode, size_t needed, bool listChanges) {
  TInode::TState& state = inode.state_;
  while (state.extensionBlocks.size() < needed) state.extensionBlocks.push_back(AllocateBlock());
  // The list grows and shrinks only at its end, so the ExtentBlocks that remain keep their
  // position and the range of extents that goes with it.
  while (state.extensionBlocks.size() > needed) {
    FreeBlocks(state.extensionBlocks.back(), 1);
    state.extensionBlocks.pop_back();
  }

  // The ExtentBlocks before the one that holds the first changed extent hold what they held.
  const size_t changed = state.unwrittenExtentsFrom;
  // Were there 10 direct extents and 100 per ExtentBlock, a first change at extent 115 would give
  // (115 - 10) / 100 = 1, and block 0 would be skipped. A change among the direct extents, or a
  // changed list, starts at 0; no changed extent at all starts at the end, so the loop writes
  // nothing.
  size_t from = 0;
  if (!listChanges && changed == TInode::kExtentsWritten)
    from = needed;
  else if (!listChanges && changed > kDirectExtents)
    from = (changed - kDirectExtents) / kExtentsPerBlock;

  std::vector<ExtentRecord> records;
  records.reserve(kExtentsPerBlock);
  std::array<uint8_t, kExtentBlockBytes> block;
  for (size_t i = from; i < needed; ++i) {
    const size_t first = kDirectExtents + i * kExtentsPerBlock;
    // The last ExtentBlock may be partly filled; its record count tells ReadInode where to stop.
    const size_t last = std::min(first + kExtentsPerBlock, state.extents.size());
    records.clear();
    for (size_t e = first; e < last; ++e) records.push_back(ToRecord(state.extents[e]));
    const size_t bytes = EncodeExtentBlock(records, block);

    TStreamRecord stream = OpenBlock(*blockManager_, state.extensionBlocks[i]);
    blockManager_->WriteStream(stream.get(), block.data(), static_cast<uint32_t>(bytes), 1);
  }
  // The index block holds only the numbers of the ExtentBlocks, so rewriting their contents leaves
  // it valid.
  if (!listChanges) return;
  std::vector<uint8_t> index(needed * kIndexEntrySize);
  for (size_t i = 0; i < needed; ++i)
    EncodeIndexEntry(state.extensionBlocks[i], std::span(index).subspan(i * kIndexEntrySize).first<kIndexEntrySize>());
  TStreamRecord stream = OpenBlock(*blockManager_, state.indexBlock);
  blockManager_->WriteStream(stream.get(), index.data(), static_cast<uint32_t>(index.size()), 1);
}

void TInodeManager::ReadInode(TInode* inode) {
  std::array<uint8_t, kRecordSize> record{};
  {
    TStreamRecord stream = OpenBlock(*blockManager_, inode->Number());
    blockManager_->ReadStream(stream.get(), record.data(), kRecordSize, 1);
  }
  const InodeHeader header = DecodeHeader(std::span(record).first<kHeaderSize>());
  if (header.magic != kMagic) throw InvalidInodeErr(InvalidInodeErr::kBadSignature);
  // More ExtentBlocks than an index block can list: the record cannot be trusted.
  if (header.extensionBlockCount > kMaxExtensionBlocks) throw InvalidInodeErr(InvalidInodeErr::kBadSignature);

  // Everything is collected in a local state that replaces the inode's own in the last step, so
  // any exception on the way leaves the inode as it was.
  TInode::TState state;
  state.parent = header.parent;
  state.size = header.size;
  state.creationTime = static_cast<int32_t>(header.creationTime);
  state.modificationTime = static_cast<int32_t>(header.modificationTime);
  state.accessTime = static_cast<int32_t>(header.accessTime);
  state.attributes = header.attributes;
  state.indexBlock = header.indexBlock;
  // Only a directory's extents are marked as journaled; those of other inodes get no flags.
  const uint8_t flags = (state.attributes & eaDirectory) ? sfJournaled : 0;

  const auto directArea = std::span(record).subspan<kHeaderSize, kDirectExtentBytes>();
  // The header's extent count decides only how many direct extents are read. Further extents are
  // counted by the ExtentBlocks themselves.
  const size_t direct = std::min<size_t>(header.extentCount, kDirectExtents);
  for (size_t i = 0; i < direct; ++i) state.extents.push_back(ToExtent(DecodeDirectExtent(directArea, i), flags));

  const TSuperblock& superblock = blockManager_->Superblock();
  auto requireClear = [&superblock](uint64_t first, uint64_t count) {
    if (!superblock.IsClearOfLayout(first, count)) throw InvalidInodeErr(InvalidInodeErr::kBadSignature);
  };
  if (header.indexBlock != 0) {
    requireClear(header.indexBlock, 1);
    std::vector<uint8_t> index(header.extensionBlockCount * kIndexEntrySize);
    {
      TStreamRecord stream = OpenBlock(*blockManager_, header.indexBlock);
      blockManager_->ReadStream(stream.get(), index.data(), static_cast<uint32_t>(index.size()), 1);
    }
    // The ExtentBlocks are read together first; the loop then finds them in the journal cache.
    std::vector<uint64_t> listed;
    // A number inside the layout is merely left out of the read-ahead here; the loop below meets
    // it again and raises the error.
    for (size_t i = 0; i < header.extensionBlockCount; ++i) {
      const uint64_t number = DecodeIndexEntry(std::span(index).subspan(i * kIndexEntrySize).first<kIndexEntrySize>());
      if (superblock.IsClearOfLayout(number, 1)) listed.push_back(number);
    }
    blockManager_->Journal().ReadAhead(listed);
    std::array<uint8_t, kExtentBlockBytes> block;
    for (size_t i = 0; i < header.extensionBlockCount; ++i) {
      const uint64_t number = DecodeIndexEntry(std::span(index).subspan(i * kIndexEntrySize).first<kIndexEntrySize>());
      requireClear(number, 1);
      state.extensionBlocks.push_back(number);
      {
        TStreamRecord stream = OpenBlock(*blockManager_, number);
        blockManager_->ReadStream(stream.get(), block.data(), kExtentBlockBytes, 1);
      }
      const uint16_t count = DecodeExtentBlockCount(block);
      // The count is checked before any record is decoded, as a larger one would lead past the end
      // of the block buffer.
      if (count > kExtentsPerBlock) throw InvalidInodeErr(InvalidInodeErr::kBadSignature);
      for (size_t e = 0; e < count; ++e) state.extents.push_back(ToExtent(DecodeExtentBlockRecord(block, e), flags));
    }
  }
  // No block the record names lies in the layout: a file written, cut or deleted there would
  // overwrite or free a superblock, a bitmap or blocks under the journal writer.
  requireClear(inode->Number(), 1);
  for (const TDataStream& extent : state.extents) requireClear(extent.FirstBlock, extent.BlockCount);
  inode->ReplaceState(std::move(state));
}

void TInodeManager::TrimExtents(TInode* inode) {
  const uint64_t blockSize = blockManager_->Superblock().BlockSize();
  stream_list_t& extents = inode->ChangeExtents();
  // The offset is where the extent at keep begins. With 512-byte blocks, size 1000 and extents of
  // 1, 2 and 1 blocks, it goes 0, 512, 1536: the first two extents stay and the third is freed.
  // Size 0 frees them all.
  uint64_t offset = 0;
  size_t keep = 0;
  while (keep < extents.size() && offset < inode->Size()) offset += extents[keep++].BlockCount * blockSize;
  while (extents.size() > keep) {
    FreeBlocks(extents.back().FirstBlock, extents.back().BlockCount);
    extents.pop_back();
  }
  WriteInode(inode);
}

void TInodeManager::DeleteInode(TInode*& inode) {
  // The number is copied because it is still needed after the cache has destroyed the inode.
  const uint64_t number = inode->Number();
  stream_list_t& extents = inode->ChangeExtents();
  while (!extents.empty()) {
    FreeBlocks(extents.back().FirstBlock, extents.back().BlockCount);
    extents.pop_back();
  }
  FreeExtensionBlocks(*inode);
  inodeBitmap_->ClearBit(number);
  FreeBlocks(number, 1);
  blockManager_->FlushBitmaps();

  const auto cached = cache_.find(number);
  // The object is compared as well as the number: a retired inode's number may by now belong to
  // another cached inode, which must stay.
  if (cached != cache_.end() && cached->second.get() == inode) {
    cache_.erase(cached);
    if (transaction_) transaction_->erase(number);
  }
  // Only the address is compared here, since the inode may already have been destroyed above.
  std::erase_if(retired_, [inode](const std::unique_ptr<TInode>& retired) { return retired.get() == inode; });
  inode = nullptr;
}

void TInodeManager::DropAll() {
  cache_.clear();
  retired_.clear();
  // Only the snapshots go; the transaction itself stays open and keeps recording later changes.
  if (transaction_) transaction_->clear();
}

void TInodeManager::InodeChanging(TInode& inode, bool extents) {
  if (!transaction_) return;
  // Only the first notice in a transaction takes the snapshot. If a time changes first and the
  // extents later, the second notice adds the extents and leaves the older time in place.
  const auto [position, added] = transaction_->try_emplace(inode.Number());
  TSnapshot& snapshot = position->second;
  if (added) snapshot.state = extents ? inode.state_ : inode.state_.WithoutExtents();
  if (extents && !snapshot.withExtents) {
    if (!added) {
      // Its other fields may have changed since the snapshot; its extents have not.
      snapshot.state.extents = inode.state_.extents;
      snapshot.state.indexBlock = inode.state_.indexBlock;
      snapshot.state.extensionBlocks = inode.state_.extensionBlocks;
      snapshot.state.unwrittenExtentsFrom = inode.state_.unwrittenExtentsFrom;
    }
    snapshot.withExtents = true;
  }
}

void TInodeManager::TransactionBegun() { transaction_.emplace(); }

void TInodeManager::TransactionCommitted() { transaction_.reset(); }

void TInodeManager::TransactionRolledBack() {
  if (!transaction_) return;
  // The snapshots are moved out and the transaction closed first, so a change notice raised while
  // restoring would record nothing.
  auto snapshots = std::move(*transaction_);
  transaction_.reset();
  // The inode bitmap must already be back at its earlier state when this runs, because its bits
  // tell created inodes from changed ones.
  for (auto& [number, snapshot] : snapshots) {
    const auto position = cache_.find(number);
    if (position == cache_.end()) continue;
    // Its bit is clear again: the transaction created it.
    if (!inodeBitmap_->TestBit(number)) {
      Retire(position);
      continue;
    }
    TInode& inode = *position->second;
    // Without an extent snapshot the extents never changed in this transaction, so the current
    // ones are kept and only the other fields go back.
    if (snapshot.withExtents)
      inode.ReplaceState(std::move(snapshot.state));
    else
      inode.state_.RestoreWithoutExtents(std::move(snapshot.state));
  }
}

void TInodeManager::RequireInodeBit(uint64_t number) const {
  if (!inodeBitmap_->TestBit(number)) throw InvalidInodeErr(InvalidInodeErr::kNoSuchInode);
}

uint64_t TInodeManager::AllocateBlock() {
  TStreamRecord stream(*blockManager_, blockManager_->AllocStream(1, sfJournaled));
  // The block number is copied into the result before the stream record closes.
  return stream->FirstBlock;
}

void TInodeManager::FreeBlocks(uint64_t first, uint16_t count) {
  TStreamRecord stream(*blockManager_, blockManager_->OpenStream(count, sfJournaled, first));
  blockManager_->FreeStream(stream.get());
}

// Leaves an empty list and a zero index block, so a second call frees nothing twice.
void TInodeManager::FreeExtensionBlocks(TInode& inode) {
  TInode::TState& state = inode.state_;
  while (!state.extensionBlocks.empty()) {
    FreeBlocks(state.extensionBlocks.back(), 1);
    state.extensionBlocks.pop_back();
  }
  if (state.indexBlock != 0) {
    FreeBlocks(state.indexBlock, 1);
    state.indexBlock = 0;
  }
}

void TInodeManager::Retire(TCache::iterator position) {
  // Without its listener the retired object no longer reports changes, so it cannot enter the
  // snapshots under a number that may be given out again.
  position->second->listener_ = nullptr;
  retired_.push_back(std::move(position->second));
  cache_.erase(position);
}

}  // namespace EFS
