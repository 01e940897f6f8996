#include "engine/dentry.h"

#include <algorithm>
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
  inode_ = nullptr;
  return inode;
}

void TDentry::ReplaceInode(TInode* inode) {
  if (inode) inode->Pin();
  if (inode_) inode_->Unpin();
  inode_ = inode;
}

bool TDentry::IsDirectory() const { return inode_ && (inode_->Attributes() & eaDirectory); }

bool TDentry::IsRegularFile() const { return inode_ && (inode_->Attributes() & eaFile); }

TDentry* TDentry::FindChild(const WideString& name) const {
  const auto found = byName_.find(name);
  return found == byName_.end() ? nullptr : found->second;
}

size_t TDentry::ChildPosition(const TDentry* child) const {
  const auto found = std::find_if(children_.begin(), children_.end(),
                                  [child](const auto& candidate) { return candidate.get() == child; });
  return static_cast<size_t>(found - children_.begin());
}

void TDentry::AttachChild(std::unique_ptr<TDentry> child) { InsertChild(children_.size(), std::move(child)); }

void TDentry::InsertChild(size_t position, std::unique_ptr<TDentry> child) {
  assert(position <= children_.size());
  child->parent_ = this;
  byName_[child->name_] = child.get();
  children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(child));
}

std::unique_ptr<TDentry> TDentry::DetachChild(size_t position) {
  assert(position < children_.size());
  std::unique_ptr<TDentry> child = std::move(children_[position]);
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(position));
  const auto named = byName_.find(child->name_);
  if (named != byName_.end() && named->second == child.get()) byName_.erase(named);
  return child;
}

void TDentry::ClearChildren() {
  byName_.clear();
  children_.clear();
  freeRecords_.clear();
}

}  // namespace EFS
