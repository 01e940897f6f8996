/*
 * Keeps the folder tree linked: each child is owned by its parent's list and found by name through
 * a map of bare pointers. InsertChild stores the child's list position in the child itself, so
 * stepping to a neighbour or detaching needs no search. One pin on the inode follows the entry,
 * from the constructor through ReplaceInode to ReleaseInode or the destructor. Nothing here locks.
 */
#include "engine/dentry.h"

#include <cassert>

#include "engine/efilesystem.h"
#include "engine/inode.h"

namespace EFS {

TDentry::TDentry(TInode* inode, TDentry* parent, WideString name, uint64_t recordOffset)
    : inode_(inode), parent_(parent), name_(std::move(name)), recordOffset_(recordOffset) {
  if (inode_) inode_->Pin();
}

TDentry::~TDentry() {
  // Children first: "." holds this entry's own inode.
  byName_.clear();
  children_.clear();
  if (inode_) inode_->Unpin();
}

TInode* TDentry::ReleaseInode() {
  TInode* inode = inode_;
  if (inode_) inode_->Unpin();
  // Cleared so that the destructor does not unpin the same inode a second time.
  inode_ = nullptr;
  return inode;
}

void TDentry::ReplaceInode(TInode* inode) {
  // The new inode is pinned first: if it is the one already held, its pin count never drops to
  // zero in between.
  if (inode) inode->Pin();
  if (inode_) inode_->Unpin();
  inode_ = inode;
}

std::deque<uint64_t>& TDentry::FreeRecords() {
  if (!freeRecords_) freeRecords_ = std::make_unique<std::deque<uint64_t>>();
  return *freeRecords_;
}

bool TDentry::IsDirectory() const { return inode_ && (inode_->Attributes() & eaDirectory); }

bool TDentry::IsRegularFile() const { return inode_ && (inode_->Attributes() & eaFile); }

TDentry* TDentry::FindChild(const WideString& name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

TDentry* TDentry::NextChild(const TDentry* child) const {
  assert(HasChild(child));
  const auto next = std::next(child->place_);
  return next == children_.end() ? nullptr : next->get();
}

TDentry* TDentry::PreviousChild(const TDentry* child) const {
  assert(HasChild(child));
  return child->place_ == children_.begin() ? nullptr : std::prev(child->place_)->get();
}

void TDentry::AttachChild(std::unique_ptr<TDentry> child) { InsertChild(nullptr, std::move(child)); }

void TDentry::InsertChild(const TDentry* before, std::unique_ptr<TDentry> child) {
  assert(!before || HasChild(before));
  assert(!child->attached_);
  TDentry* added = child.get();
  added->parent_ = this;
  byName_[added->name_] = added;
  added->place_ = children_.insert(before ? before->place_ : children_.end(), std::move(child));
  added->attached_ = true;
}

std::unique_ptr<TDentry> TDentry::DetachChild(TDentry* child) {
  assert(HasChild(child));
  // Ownership moves out before the erase, which would otherwise destroy the child.
  std::unique_ptr<TDentry> detached = std::move(*child->place_);
  children_.erase(child->place_);
  child->attached_ = false;
  const auto named = byName_.find(child->name_);
  // A later child of the same name may have taken over the map entry, which then stays.
  if (named != byName_.end() && named->second == child) byName_.erase(named);
  return detached;
}

void TDentry::ClearChildren() {
  byName_.clear();
  children_.clear();
  freeRecords_.reset();
}

}  // namespace EFS
