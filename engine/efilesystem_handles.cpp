// File handles: open, read, write, seek, close, size and times through a 64-bit handle.
#include <limits>

#include "engine/block_manager.h"
#include "engine/dentry.h"
#include "engine/directory_format.h"
#include "engine/efilesystem.h"
#include "engine/efilesystem_transaction.h"
#include "engine/inode.h"
#include "engine/inode_manager.h"
#include "engine/open_file.h"

namespace EFS {

namespace {

// One Read or Write moves less than 2^32 bytes; a larger count (or a negative one widened
// by a stream) is refused rather than cut.
constexpr uint64_t kMaxTransfer = std::numeric_limits<uint32_t>::max();

}  // namespace

// The map owns the record, so the reference holds only until Close, Unmount or Discard takes the
// handle out.
TFile& TEFilesystem::RequireHandle(uint64_t handle) {
  const auto found = fileHandles_.find(handle);
  if (found == fileHandles_.end()) throw InvalidHandleErr();
  return *found->second;
}

// The record enters the handle table only after opening, truncating or creating has succeeded, so
// a call that throws before then leaves no handle behind. A missing file is created under every
// accepted disposition except odOpenExisting.
uint64_t TEFilesystem::Open(const WideString& path, uint16_t access, uint16_t reserved, uint32_t disposition,
                            uint16_t attributes, uint16_t flags) {
  (void)reserved;
  TCall call(*this);
  // The range test relies on odCreateNew being the lowest and odCreateOrTruncate the highest
  // disposition.
  if (disposition < odCreateNew || disposition > odCreateOrTruncate) throw Err(FilesystemErrors::kInvalidDisposition);
  const WideString prepared = PreparePath(path);
  TDentry* existing = Lookup(prepared);

  std::unique_ptr<TFile> file;
  if (existing && (disposition == odCreateNew || disposition == odCreateNewAlso))
    throw FileExistsErr(FilesystemErrors::kFileExists);
  if (!existing && disposition == odOpenExisting) throw NoSuchFileErr();

  if (existing) {
    if (existing->IsDirectory()) throw InvalidFileErr(FilesystemErrors::kNotARegularFile);
    file = OpenDentry(existing, access, flags);
    // Only this disposition cuts an existing file. Its own transaction covers the cut, and a
    // failure drops the local record before a handle is given out.
    if (disposition == odCreateOrTruncate) {
      TFsTransaction transaction(*blockManager_);
      Truncate(*file, 0);
      transaction.Commit();
    }
  } else {
    TDentry* folder = RequireFolder(PathDirName(prepared));
    const WideString name = PathFileName(prepared);
    if (!DirectoryFormat::IsStorableName(name)) throw PathErr();
    // The caller cannot choose the kind of entry: a word with eaDirectory set loses that bit and
    // gains eaFile, while its other bits stay.
    const uint16_t regular = static_cast<uint16_t>((attributes | eaFile) & ~eaDirectory);
    TFsTransaction transaction(*blockManager_);
    // Declared after the transaction, so that a failed commit releases the record before the
    // rollback frees the entry it counts in.
    std::unique_ptr<TFile> created = NewFile(transaction, name, folder, regular, flags);
    created->Access = access;
    transaction.Commit();
    file = std::move(created);
  }

  // The counter starts at 0 in Init and is raised after use, so 0 is a valid file handle, unlike
  // the find handles, which start at 1.
  const uint64_t handle = fileHandleCounter_++;
  fileHandles_.emplace(handle, std::move(file));
  return handle;
}

// A count of 0 succeeds before the handle is looked up, even for an unknown one. Otherwise false
// means that no byte was read; a short read, say 10 of 100 bytes, still returns true with read set
// to 10.
bool TEFilesystem::Read(uint64_t handle, void* buffer, uint64_t count, uint64_t& read) {
  TCall call(*this);
  read = 0;
  if (count == 0) return true;
  TFile& file = RequireHandle(handle);
  if (count > kMaxTransfer) throw Err(FilesystemErrors::kOutOfRange);
  read = ReadAt(file, buffer, count);
  return read > 0;
}

bool TEFilesystem::Write(uint64_t handle, const void* buffer, uint64_t count, uint64_t& written) {
  TCall call(*this);
  written = 0;
  if (count == 0) return true;
  TFile& file = RequireHandle(handle);
  if (count > kMaxTransfer) throw Err(FilesystemErrors::kOutOfRange);
  // The position belongs to the open record, so it is saved here and put back if the write or its
  // commit throws. The transaction's destructor has run by the time the handler does, and a retry
  // starts at the same offset.
  const uint64_t position = file.Position;
  try {
    TFsTransaction transaction(*blockManager_);
    WriteAt(file, buffer, count);
    transaction.Commit();
  } catch (...) {
    file.Position = position;
    throw;
  }
  // Set only after the commit, so a write that throws leaves the count at 0.
  written = count;
  return true;
}

// A target outside the file is no error: the position stays, and the caller learns this from the
// returned value. With size 100 and position 40, an offset of 60 from the current position gives
// 100, but 61 leaves 40.
uint64_t TEFilesystem::Seek(uint64_t handle, int64_t offset, uint32_t origin) {
  TCall call(*this);
  TFile& file = RequireHandle(handle);
  const uint64_t size = file.Inode->Size();
  // Any origin other than skBegin and skEnd counts from the current position.
  const uint64_t base = origin == skBegin ? 0 : origin == skEnd ? size : file.Position;
  // The negation is done unsigned, because the lowest int64_t has no positive counterpart; it
  // becomes 2^63 here.
  const uint64_t distance = offset < 0 ? 0 - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
  // Only a target between 0 and the size, both included, is taken.
  if (offset < 0 && distance <= base && base - distance <= size) file.Position = base - distance;
  // Testing base against size first keeps size - base from wrapping, and comparing distance with
  // that difference avoids an overflow in base + distance.
  if (offset >= 0 && base <= size && distance <= size - base) file.Position = base + distance;
  return file.Position;
}

// An unknown handle is ignored here, while the other calls throw for it. The record leaves the
// table before anything is written, so the handle is gone even if the transaction fails.
void TEFilesystem::Close(uint64_t handle) {
  TCall call(*this);
  const auto found = fileHandles_.find(handle);
  if (found == fileHandles_.end()) return;
  std::unique_ptr<TFile> file = std::move(found->second);
  fileHandles_.erase(found);
  // Closing may free a folder for unloading, so the limit is checked without the raised threshold.
  unloadAt_ = 0;
  // A record that changed nothing has nothing to write.
  if (!file->Written) return;
  TFsTransaction transaction(*blockManager_);
  ReleaseFile(std::move(file));
  transaction.Commit();
}

void TEFilesystem::SetSize(uint64_t handle, uint64_t size) {
  TCall call(*this);
  TFile& file = RequireHandle(handle);
  if (size > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) throw Err(FilesystemErrors::kOutOfRange);
  TFsTransaction transaction(*blockManager_);
  Truncate(file, size);
  transaction.Commit();
}

bool TEFilesystem::GetSize(uint64_t handle, uint64_t& size) {
  TCall call(*this);
  size = RequireHandle(handle).Inode->Size();
  return true;
}

bool TEFilesystem::GetTimesByHandle(uint64_t handle, efs_time_t* creation, efs_time_t* access,
                                    efs_time_t* modification) {
  TCall call(*this);
  // A null pointer gives false before the handle is looked up. Past this point the outputs are
  // zeroed first, so an invalid handle throws with zeros in them.
  if (!creation || !access || !modification) return false;
  *creation = *access = *modification = 0;
  const TInode& inode = *RequireHandle(handle).Inode;
  *creation = inode.CreationTime();
  *access = inode.AccessTime();
  *modification = inode.ModificationTime();
  return true;
}

// All three times are replaced as given; a zero is stored like any other value and does not mean
// "leave unchanged".
bool TEFilesystem::SetTimes(uint64_t handle, efs_time_t creation, efs_time_t access, efs_time_t modification) {
  TCall call(*this);
  TFile& file = RequireHandle(handle);
  TInode& inode = *file.Inode;
  TFsTransaction transaction(*blockManager_);
  inode.SetCreationTime(creation);
  inode.SetAccessTime(access);
  inode.SetModificationTime(modification);
  inodeManager_->WriteInode(&inode);
  transaction.Commit();
  return true;
}

}  // namespace EFS
