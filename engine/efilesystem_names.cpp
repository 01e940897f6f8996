// Operations on entries as a whole: make a folder, remove, rename or move, and read or set
// what the inode says about an entry.
#include "engine/block_manager.h"
#include "engine/dentry.h"
#include "engine/directory_format.h"
#include "engine/efilesystem.h"
#include "engine/efilesystem_find.h"
#include "engine/efilesystem_transaction.h"
#include "engine/inode.h"
#include "engine/inode_manager.h"

namespace EFS {

// Only the last part of the path is made: its parent must already exist, and a file or folder of
// the same name is refused.
void TEFilesystem::MakeDir(const WideString& path) {
  TCall call(*this);
  const WideString prepared = PreparePath(path);
  // Exists opens a nested call. Unloading waits until the outermost call ends, so dentries found
  // in between stay loaded.
  if (Exists(prepared)) throw Err(FilesystemErrors::kFolderOrFileExists);
  TDentry* folder = RequireFolder(PathDirName(prepared));
  const WideString name = PathFileName(prepared);
  if (!DirectoryFormat::IsStorableName(name)) throw PathErr();
  TFsTransaction transaction(*blockManager_);
  NewDirectory(transaction, name, folder);
  transaction.Commit();
}

// Walks through all open listings, so its cost grows with their number. CanUnload relies on it as
// well, to keep a listed folder in memory.
bool TEFilesystem::HasListing(const TDentry* folder) const {
  for (const auto& [handle, listing] : findHandles_)
    if (listing->Folder == folder) return true;
  return false;
}

// Shared by Remove and by a replacing move, which both call it before their transaction starts, so
// a refusal changes nothing.
void TEFilesystem::RequireRemovable(TDentry* entry) {
  if (entry->IsRegularFile()) {
    if (entry->OpenCount() > 0) throw FileBusyErr();
  } else {
    if (!entry->IsDirectory()) throw InvalidFileErr(FilesystemErrors::kNotARegularFile);
    // An open listing would be left pointing at a folder that no longer exists.
    if (entry->OpenCount() > 0 || HasListing(entry)) throw FileBusyErr();
    // The entries "." and ".." count as children: 2 means an empty folder, 3 means that one real
    // entry is left.
    if (entry->ChildCount() > 2) throw DirNotEmptyErr();
  }
  // Two tests are needed: after SetRootDir the visible root can have a parent, while the real root
  // has none.
  if (entry == root_ || !entry->Parent()) throw PathErr();
}

// The entry is first taken out of its folder and then destroyed, both in one transaction.
bool TEFilesystem::Remove(const WideString& path) {
  TCall call(*this);
  TDentry* entry = RequireEntry(path);
  RequireRemovable(entry);

  TFsTransaction transaction(*blockManager_);
  RemoveDirEntry(transaction, entry);
  DestroyEntry(transaction, entry);
  transaction.Commit();
  // Done after the commit, so a failed removal leaves the current folder alone. The pointer is
  // only compared here, not followed, as its entry has been destroyed.
  if (currentDir_ == entry) currentDir_ = root_;
  return true;
}

bool TEFilesystem::Rename(const WideString& oldPath, const WideString& newPath) {
  return MoveEntry(oldPath, newPath, false);
}

bool TEFilesystem::RenameReplacing(const WideString& oldPath, const WideString& newPath) {
  return MoveEntry(oldPath, newPath, true);
}

// Paths, kinds and names are checked before the transaction begins. The entry keeps its dentry
// throughout, so pointers to it, such as currentDir_, stay good across the move.
bool TEFilesystem::MoveEntry(const WideString& oldPath, const WideString& newPath, bool replace) {
  TCall call(*this);
  TDentry* entry = RequireEntry(oldPath);
  if (entry == root_ || !entry->Parent()) throw Err(FilesystemErrors::kRootCannotMove);
  const WideString target = PreparePath(newPath);
  TDentry* replaced = Lookup(target);
  // An entry cannot replace itself even when replacing is allowed, since the old target is
  // destroyed before the move.
  if (replaced && (!replace || replaced == entry)) throw FileExistsErr(FilesystemErrors::kDestinationExists);
  if (replaced) RequireRemovable(replaced);
  TDentry* folder = Lookup(PathDirName(target));
  if (!folder) throw Err(FilesystemErrors::kDestinationMissing);
  if (!folder->IsDirectory()) throw InvalidFileErr(FilesystemErrors::kNotADirectory);
  // Moving /a to /a/b/c is refused: the target folder /a/b lies below /a, and the move would cut
  // both off from the root.
  if (IsAncestor(entry, folder)) throw Err(FilesystemErrors::kMoveIntoItself);
  const WideString name = PathFileName(target);
  if (name.empty()) throw Err(FilesystemErrors::kDestinationNameInvalid);
  if (!DirectoryFormat::IsStorableName(name)) throw PathErr();

  // The old parent and name are noted before the entry is detached and renamed; the later
  // comparison and the rollback need them.
  TDentry* oldFolder = entry->Parent();
  const WideString oldName = entry->Name();
  TFsTransaction transaction(*blockManager_);
  // The old target goes in the same transaction as the move: a crash leaves one or the other
  // under the name, never neither.
  if (replaced) {
    RemoveDirEntry(transaction, replaced);
    DestroyEntry(transaction, replaced);
  }
  RemoveDirEntry(transaction, entry);
  // RemoveDirEntry leaves the detached dentry's ownership with the transaction. Unpark takes it
  // back so that the same object can go into the new folder.
  std::unique_ptr<TDentry> moving = transaction.Unpark(entry);
  if (!moving) throw PathErr();
  moving->SetName(name);
  // The name in memory needs its own undo step. The lambda holds a copy of the old name, so it
  // does not depend on the local variable.
  transaction.OnRollback([entry, oldName] { entry->SetName(oldName); });
  AddDirEntry(transaction, folder, std::move(moving));
  // A moved folder's ".." and its inode's parent follow it, so that it still loads once its
  // old parent is gone.
  if (folder != oldFolder) RelinkParent(transaction, entry, folder);
  transaction.Commit();
  if (replaced && currentDir_ == replaced) currentDir_ = root_;
  return true;
}

bool TEFilesystem::Exists(const WideString& path) {
  TCall call(*this);
  return Lookup(path) != nullptr;
}

// A missing folder or entry gives false, not an exception.
bool TEFilesystem::IsInside(const WideString& folderPath, const WideString& path) {
  TCall call(*this);
  TDentry* folder = Lookup(PreparePath(folderPath));
  TDentry* entry = Lookup(PreparePath(path));
  return folder && entry && IsAncestor(folder, entry);
}

uint16_t TEFilesystem::GetAttributes(const WideString& path) {
  TCall call(*this);
  return RequireEntry(path)->Inode()->Attributes();
}

// The kind of an entry cannot be changed here: both kind bits are cleared from the caller's word
// and the entry's own is set, so a folder given eaFile still ends up with eaDirectory alone of the
// two.
bool TEFilesystem::SetAttributes(const WideString& path, uint16_t attributes) {
  TCall call(*this);
  TDentry* entry = RequireEntry(path);
  const uint16_t kind = entry->IsDirectory() ? eaDirectory : eaFile;
  const uint16_t word = static_cast<uint16_t>((attributes & ~(eaFile | eaDirectory)) | kind);
  TFsTransaction transaction(*blockManager_);
  entry->Inode()->SetAttributes(word);
  inodeManager_->WriteInode(entry->Inode());
  transaction.Commit();
  return true;
}

bool TEFilesystem::GetTimes(const WideString& path, efs_time_t* creation, efs_time_t* access,
                            efs_time_t* modification) {
  TCall call(*this);
  if (!creation || !access || !modification) return false;
  *creation = *access = *modification = 0;
  // The outputs are already zero here, so a path that RequireEntry refuses leaves no old times in
  // them.
  const TInode& inode = *RequireEntry(path)->Inode();
  *creation = inode.CreationTime();
  *access = inode.AccessTime();
  *modification = inode.ModificationTime();
  return true;
}

bool TEFilesystem::GetSizeByPath(const WideString& path, uint64_t& size) {
  TCall call(*this);
  // Cleared first, so that size is 0 if the lookup throws.
  size = 0;
  size = RequireEntry(path)->Inode()->Size();
  return true;
}

bool TEFilesystem::GetSpace(uint64_t& freeBytes, uint64_t& totalBytes) {
  TCall call(*this);
  freeBytes = totalBytes = 0;
  // With nothing mounted the call succeeds with both values 0. The return also comes before
  // blockManager_ is used, which is null after Discard.
  if (!mounted_) return true;
  const TSuperblock& superblock = blockManager_->Superblock();
  freeBytes = superblock.FreeBytes();
  // This is the size of the whole container as the superblock counts it, including the blocks
  // taken by bitmaps and journal: 1000 blocks of 4096 bytes give 4096000.
  totalBytes = superblock.TotalBlocks() * superblock.BlockSize();
  return true;
}

uint64_t TEFilesystem::GetBlockSize() {
  TCall call(*this);
  // The result is 0 when nothing is mounted, so a caller must test it before dividing by it.
  return mounted_ ? BlockSize() : 0;
}

}  // namespace EFS
