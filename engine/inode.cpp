/*
 * Keeps an inode's state and reports each change to the listener before making it, so that the
 * listener can still save the old values. Changes to extents also lower the mark from which the
 * ExtentBlocks must be rewritten. Block lookups use a table of extent starts that is built on
 * demand and dropped when extents may have moved.
 */
#include "engine/inode.h"

#include <algorithm>

#include "engine/efilesystem.h"
#include "engine/inode_format.h"

namespace EFS {

void TInode::Changing(bool extents) {
  if (listener_) listener_->InodeChanging(*this, extents);
  state_.unwritten = true;
}

// The mark only moves down: changes at 450 and then at 300 leave 300, and a later one at 500 keeps
// it.
void TInode::ExtentsChanged(size_t from) { state_.unwrittenExtentsFrom = std::min(state_.unwrittenExtentsFrom, from); }

void TInode::ReplaceState(TState&& state) {
  state_ = std::move(state);
  extentStarts_.clear();
}

// A field added to TState must be copied here or carried over in RestoreWithoutExtents; otherwise
// a restore resets it to its default.
TInode::TState TInode::TState::WithoutExtents() const {
  TState copy;
  copy.parent = parent;
  copy.size = size;
  copy.creationTime = creationTime;
  copy.modificationTime = modificationTime;
  copy.accessTime = accessTime;
  copy.attributes = attributes;
  copy.unwritten = unwritten;
  return copy;
}

void TInode::TState::RestoreWithoutExtents(TState&& saved) {
  saved.extents = std::move(extents);
  saved.indexBlock = indexBlock;
  saved.extensionBlocks = std::move(extensionBlocks);
  saved.unwrittenExtentsFrom = unwrittenExtentsFrom;
  *this = std::move(saved);
}

void TInode::SetParent(uint64_t parent) {
  Changing();
  state_.parent = parent;
}

void TInode::SetSize(uint64_t size) {
  Changing();
  state_.size = size;
}

void TInode::SetCreationTime(int32_t time) {
  Changing();
  state_.creationTime = time;
}

void TInode::SetModificationTime(int32_t time) {
  Changing();
  state_.modificationTime = time;
}

void TInode::SetAccessTime(int32_t time) {
  Changing();
  state_.accessTime = time;
}

void TInode::SetAttributes(uint16_t attributes) {
  Changing();
  state_.attributes = attributes;
}

bool TInode::IsDirectory() const { return (state_.attributes & eaDirectory) != 0; }

uint8_t TInode::ExtentFlags() const { return IsDirectory() ? sfJournaled : 0; }

// The caller may change any extent through the reference, so the whole list counts as unwritten.
// Finish the changes before asking for block positions: the table is rebuilt only when its length
// differs from the extent count.
stream_list_t& TInode::ChangeExtents() {
  Changing(true);
  ExtentsChanged(0);
  extentStarts_.clear();
  return state_.extents;
}

// Growing the last extent moves no start, so the table stays valid; AllocatedBlocks reads the last
// block count afresh.
TDataStream& TInode::ChangeLastExtent() {
  Changing(true);
  ExtentsChanged(state_.extents.size() - 1);
  return state_.extents.back();
}

void TInode::AppendExtent(const TDataStream& extent) {
  if (state_.extents.size() >= InodeFormat::kMaxExtents) throw TooManyExtentsErr();
  Changing(true);
  ExtentsChanged(state_.extents.size());
  // A complete table is extended rather than rebuilt, which keeps repeated appends cheap. After
  // extents of 10 and 5 blocks, the new one starts at 15.
  const bool built = extentStarts_.size() == state_.extents.size();
  const uint64_t start = built ? AllocatedBlocks() : 0;
  state_.extents.push_back(extent);
  if (built) extentStarts_.push_back(start);
}

void TInode::BuildExtentStarts() const {
  if (extentStarts_.size() == state_.extents.size()) return;
  extentStarts_.clear();
  extentStarts_.reserve(state_.extents.size());
  uint64_t start = 0;
  for (const TDataStream& extent : state_.extents) {
    extentStarts_.push_back(start);
    start += extent.BlockCount;
  }
}

uint64_t TInode::AllocatedBlocks() const {
  if (state_.extents.empty()) return 0;
  BuildExtentStarts();
  return extentStarts_.back() + state_.extents.back().BlockCount;
}

size_t TInode::ExtentHolding(uint64_t block) const {
  if (block >= AllocatedBlocks()) return state_.extents.size();
  // The last extent that begins at or before the block; an extent of no blocks begins where the
  // next one does and holds nothing.
  const auto after = std::upper_bound(extentStarts_.begin(), extentStarts_.end(), block);
  return static_cast<size_t>(after - extentStarts_.begin()) - 1;
}

uint64_t TInode::ExtentStart(size_t index) const {
  BuildExtentStarts();
  return extentStarts_[index];
}

}  // namespace EFS
