#pragma once
// TInode: a file or folder in memory. Its number is the block of its record; its extents are
// the runs of blocks that hold its data, in file order. The inode manager owns every TInode,
// reads and writes its record, and keeps where the extents beyond the first 200 are stored.
//
// Every change goes through a setter or ChangeExtents, which tell the inode manager, so that a
// rolled-back transaction can take the inode back to its state at the transaction's start.
#include <cstddef>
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
  // Called before a change of the inode; extents is true when the change may reach its extents
  // or where they are stored, which are far larger than the rest.
  virtual void InodeChanging(TInode& inode, bool extents) = 0;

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
  // For growing the last extent in place; there must be one.
  TDataStream& ChangeLastExtent();
  // Raises TooManyExtentsErr, changing nothing, when the inode holds the most it can list.
  void AppendExtent(const TDataStream& extent);
  // The blocks all extents hold, and the extent that holds the file's block (ExtentCount() when
  // none does) with the file's block at which it begins. Each takes the same time however many
  // extents a large folder has.
  uint64_t AllocatedBlocks() const;
  size_t ExtentHolding(uint64_t block) const;
  uint64_t ExtentStart(size_t index) const;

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
    // The first extent that the ExtentBlocks may hold otherwise than the extents are now, or
    // kExtentsWritten: a write of the record rewrites only the ExtentBlocks from there on.
    size_t unwrittenExtentsFrom = kExtentsWritten;

    // A copy of everything but the extents and where they are stored.
    TState WithoutExtents() const;
    // Takes over the saved state, but for the extents and where they are stored.
    void RestoreWithoutExtents(TState&& saved);
  };
  static constexpr size_t kExtentsWritten = SIZE_MAX;

  void Changing(bool extents = false);
  void ExtentsChanged(size_t from);
  // The state read or restored in place of the one the inode had.
  void ReplaceState(TState&& state);
  void BuildExtentStarts() const;

  uint64_t number_;
  TState state_;
  // The file's block at which each extent begins, built on first use after a change that moved
  // them; empty while not built.
  mutable std::vector<uint64_t> extentStarts_;
  int32_t pins_ = 0;
  IInodeChangeListener* listener_ = nullptr;
};

}  // namespace EFS
