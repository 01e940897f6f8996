#pragma once
// TInode: a file or folder in memory. Its number is the block of its record; its extents are
// the runs of blocks that hold its data, in file order. The inode manager owns every TInode,
// reads and writes its record, and keeps where the extents beyond the first 200 are stored.
//
// Every change goes through a setter or ChangeExtents, which tell the inode manager, so that a
// rolled-back transaction can take the inode back to its state at the transaction's start.
#include <cstdint>
#include <vector>

#include "engine/data_stream.h"
#include "engine/efexception.h"

namespace EFS {

// The extents of an inode, in file order. Streams over a folder's extents are journaled.
using stream_list_t = std::vector<TDataStream>;

class TInode;

class IInodeChangeListener {
 public:
  // Called before a change of the inode.
  virtual void InodeChanging(TInode& inode) = 0;

 protected:
  ~IInodeChangeListener() = default;
};

class TInode {
 public:
  class Err : public EFException {
   public:
    using EFException::EFException;
  };
  // An inode lists at most InodeFormat::kMaxExtents extents.
  class TooManyExtentsErr : public Err {
   public:
    TooManyExtentsErr() : Err(u"File is too fragmented!") {}
  };

  explicit TInode(uint64_t number) : number_(number) {}
  TInode(const TInode&) = delete;
  TInode& operator=(const TInode&) = delete;

  uint64_t Number() const { return number_; }

  // The containing folder's inode; 0 for an inode made without parent.
  uint64_t Parent() const { return state_.parent; }
  void SetParent(uint64_t parent);
  uint64_t Size() const { return state_.size; }
  void SetSize(uint64_t size);
  // Seconds since 1970.
  int32_t CreationTime() const { return state_.creationTime; }
  int32_t ModificationTime() const { return state_.modificationTime; }
  int32_t AccessTime() const { return state_.accessTime; }
  void SetCreationTime(int32_t time);
  void SetModificationTime(int32_t time);
  void SetAccessTime(int32_t time);
  uint16_t Attributes() const { return state_.attributes; }
  void SetAttributes(uint16_t attributes);
  bool IsDirectory() const;

  const stream_list_t& Extents() const { return state_.extents; }
  size_t ExtentCount() const { return state_.extents.size(); }
  // The stream flags of new extents: journaled for a folder, none for a file.
  uint8_t ExtentFlags() const;
  // For growing, adding or dropping extents. Stream positions and the write-through flag are
  // not part of the record: I/O may use copies of Extents() instead.
  stream_list_t& ChangeExtents();
  // Raises TooManyExtentsErr, changing nothing, when the inode holds the most it can list.
  void AppendExtent(const TDataStream& extent);

  // Where the extents beyond the first 200 are stored: the ExtentIndexBlock (0 when none) and
  // the ExtentBlocks it lists, in order. Kept by the inode manager.
  uint64_t IndexBlock() const { return state_.indexBlock; }
  const std::vector<uint64_t>& ExtensionBlocks() const { return state_.extensionBlocks; }

  // Users of the inode. While it has any, or holds a change its record lacks, it stays in the
  // inode manager's cache; otherwise it may be dropped from there and read again when needed.
  int32_t Pins() const { return pins_; }
  void Pin() { ++pins_; }
  void Unpin() {
    if (pins_ > 0) --pins_;
  }

 private:
  friend class TInodeManager;

  // What the inode's record holds.
  struct TState {
    uint64_t parent = 0;
    uint64_t size = 0;
    int32_t creationTime = 0;
    int32_t modificationTime = 0;
    int32_t accessTime = 0;
    uint16_t attributes = 0;
    stream_list_t extents;
    uint64_t indexBlock = 0;
    std::vector<uint64_t> extensionBlocks;
    // Changed since the record was last written or read (a modification time that only the
    // next write of the record stores, or one whose write was rolled back).
    bool unwritten = false;
  };

  void Changing();

  uint64_t number_;
  TState state_;
  int32_t pins_ = 0;
  IInodeChangeListener* listener_ = nullptr;
};

}  // namespace EFS
