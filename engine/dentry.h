#pragma once
// TDentry: one directory entry in memory. A loaded folder holds its children in directory
// order and in a map by name; "." and ".." are ordinary children. A dentry owns its children
// and keeps its inode pinned for as long as it holds it.
#include <cstdint>
#include <deque>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/loaded_folders.h"
#include "engine/path.h"
#include "platform/wide_string.h"

namespace EFS {

class TInode;

class TDentry {
 public:
  // Pins the inode.
  TDentry(TInode* inode, TDentry* parent, WideString name, uint64_t recordOffset);
  // Unpins the inode it still holds; the children go with it.
  ~TDentry();
  TDentry(const TDentry&) = delete;
  TDentry& operator=(const TDentry&) = delete;

  TInode* Inode() const { return inode_; }
  // Gives the inode up (unpinned), for a caller that deletes it.
  TInode* ReleaseInode();
  // Holds another inode instead ("..", after its folder moved).
  void ReplaceInode(TInode* inode);

  TDentry* Parent() const { return parent_; }
  void SetParent(TDentry* parent) { parent_ = parent; }
  const WideString& Name() const { return name_; }
  // Only while the dentry is not attached: the parent's map is keyed by the name.
  void SetName(WideString name) { name_ = std::move(name); }
  uint64_t RecordOffset() const { return recordOffset_; }
  void SetRecordOffset(uint64_t offset) { recordOffset_ = offset; }

  bool IsDirectory() const;
  bool IsRegularFile() const;

  // Open-file records over this entry; busy while above 0.
  int32_t OpenCount() const { return openCount_; }
  void AddOpen() { ++openCount_; }
  void DropOpen() {
    if (openCount_ > 0) --openCount_;
  }

  // Offsets of free records in this folder's directory file, in the order of their reuse. Made
  // on first use: most entries are files, and an empty deque already takes its first chunk.
  std::deque<uint64_t>& FreeRecords();

  // Children are kept in directory order; every step below takes the same time however many
  // children the folder holds.
  uint32_t ChildCount() const { return static_cast<uint32_t>(children_.size()); }
  TDentry* FindChild(const WideString& name) const;
  bool HasChild(const TDentry* child) const { return child && child->attached_ && child->parent_ == this; }
  // The first child in directory order, and the neighbours of a child of this folder; null
  // past either end.
  TDentry* FirstChild() const { return children_.empty() ? nullptr : children_.front().get(); }
  TDentry* NextChild(const TDentry* child) const;
  TDentry* PreviousChild(const TDentry* child) const;
  // Appends the child and enters it in the map; the folder takes it over and becomes its parent.
  void AttachChild(std::unique_ptr<TDentry> child);
  // The same in front of a child of this folder, or at the end where before is null (putting
  // an entry back where it was).
  void InsertChild(const TDentry* before, std::unique_ptr<TDentry> child);
  // Takes a child of this folder out of the list and the map and hands it back.
  std::unique_ptr<TDentry> DetachChild(TDentry* child);
  // Frees every child and forgets the free records: the folder is unloaded again.
  void ClearChildren();

  // Where a loaded folder stands among the loaded folders.
  TLoadedFolders::TPlace& LoadedPlace() { return loadedPlace_; }

 private:
  TInode* inode_;
  TDentry* parent_;
  WideString name_;
  uint64_t recordOffset_;
  int32_t openCount_ = 0;
  std::unique_ptr<std::deque<uint64_t>> freeRecords_;
  using TChildList = std::list<std::unique_ptr<TDentry>>;
  TChildList children_;
  std::unordered_map<WideString, TDentry*, WstringHasher> byName_;
  // Where this entry stands in its parent's list, while attached there.
  TChildList::iterator place_;
  bool attached_ = false;
  TLoadedFolders::TPlace loadedPlace_;
};

}  // namespace EFS
