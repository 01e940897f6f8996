#pragma once
// TEFilesystem: one encrypted file system in one container, and the engine's API to it.
// Paths are UTF-16, absolute from "/" with '/' as separator ('\' accepted), "." and ".."
// resolved, names compared case-sensitively and at most 255 units long; a relative path is
// taken from the current folder. Every public operation but Init holds the one re-entrant
// lock of the file system from start to end, and every change is one journal transaction.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include "engine/block_manager_settings.h"
#include "engine/efilesystem_errors.h"
#include "engine/eflocks.h"
#include "engine/loaded_folders.h"
#include "platform/wide_string.h"

namespace EFS {

class IContainer;
class TBCryptoModule;
class TBlockManager;
class TInodeManager;
class TInode;
class TDentry;
class TFsTransaction;
namespace DirectoryFormat {
struct DirRecord;
}
class TFile;
struct TFindHandleData;

// The attribute word of an entry. The engine acts only on eaFile and eaDirectory and keeps
// the other bits as its callers set them.
enum TEFSAttribute : uint16_t {
  eaArchive = 0x01,
  eaHidden = 0x02,
  eaFile = 0x04,
  eaReadOnly = 0x08,
  eaSystem = 0x10,
  eaDirectory = 0x20,
  eaSecured = 0x80,
};

// Seconds since 1970-01-01 UTC, 32 bits as stored in the inode.
using efs_time_t = int32_t;

// One entry of a folder listing.
struct EFS_FIND_DATA {
  uint16_t Attributes = 0;
  efs_time_t CreationTime = 0;
  efs_time_t AccessTime = 0;
  efs_time_t ModificationTime = 0;
  uint64_t Size = 0;  // for a folder, the size of its directory file
  WideString Name;
};

// Dispositions of TEFilesystem::Open.
enum TOpenDisposition : uint32_t {
  odCreateNew = 1,         // an existing path fails with FileExistsErr
  odCreateNewAlso = 2,     // the same as odCreateNew
  odOpenExisting = 3,      // a missing path fails with NoSuchFileErr
  odCreateOrTruncate = 4,  // an existing file is cut to size 0
};

// Origins of TEFilesystem::Seek; any other value counts as skCurrent.
enum TSeekOrigin : uint32_t {
  skBegin = 0,
  skCurrent = 1,
  skEnd = 2,
};

// Flags word of Open: the handle's writes reach the container before Write returns.
inline constexpr uint16_t kOpenWriteThrough = 0x40;

class TEFilesystem {
 public:
  using Err = FilesystemErrors::Err;
  using PathErr = FilesystemErrors::PathErr;
  using NoSpaceErr = FilesystemErrors::NoSpaceErr;
  using IOErr = FilesystemErrors::IOErr;
  using RecoverErr = FilesystemErrors::RecoverErr;
  using InvalidFileErr = FilesystemErrors::InvalidFileErr;
  using NoSuchFileErr = FilesystemErrors::NoSuchFileErr;
  using InvalidHandleErr = FilesystemErrors::InvalidHandleErr;
  using FileExistsErr = FilesystemErrors::FileExistsErr;
  using FileBusyErr = FilesystemErrors::FileBusyErr;
  using DirNotEmptyErr = FilesystemErrors::DirNotEmptyErr;

  TEFilesystem();
  // Frees what the object owns; it does not unmount.
  ~TEFilesystem();
  TEFilesystem(const TEFilesystem&) = delete;
  TEFilesystem& operator=(const TEFilesystem&) = delete;

  // The block layer's timings (among them the pause after the worker threads start); they
  // take effect at the next Init.
  void SetBlockManagerSettings(const TBlockManagerSettings& settings);

  // Life cycle: Init, then Format or Mount, then Unmount before the object is set up again
  // or destroyed.
  void Init();
  void Format(IContainer* container, uint16_t blockSize, const uint8_t* passphrase, uint16_t passphraseLength);
  // Ends with RecoverErr, the file system mounted, when the journal was replayed or could not be.
  void Mount(IContainer* container, const uint8_t* passphrase, uint16_t passphraseLength);
  void Unmount();
  bool IsMounted() const;
  // Returns once every change made so far is on the container, in the journal at least, and so
  // survives a crash; without it, a change may wait in memory until a later change or Unmount.
  // Raises the failure of any write that did not reach the container.
  void Flush();

  void ChangeDir(const WideString& path);
  WideString GetCurrentDir();
  // The one spelling of the entry a path names: '/' separated, "." and ".." resolved, absolute
  // from the current folder. Two paths name the same entry exactly when these are equal.
  WideString ResolvePath(const WideString& path);
  // Re-roots the name space at a folder: "/" names it from now on until unmount.
  void SetRootDir(const WideString& path);

  // File handles, counted from 0 in each mount and never given twice.
  uint64_t Open(const WideString& path, uint16_t access, uint16_t reserved, uint32_t disposition, uint16_t attributes,
                uint16_t flags);
  // False at the end of the file. Counts of 2^32 bytes or more are refused.
  bool Read(uint64_t handle, void* buffer, uint64_t count, uint64_t& read);
  // Has the container start reading the first bytes of the file at the path into the cache and
  // returns at once, so that a read of it soon after finds them there: a hint, which does
  // nothing for a path that names no file, and gives nobody the bytes it reads.
  void StartReading(const WideString& path, uint64_t bytes);
  bool Write(uint64_t handle, const void* buffer, uint64_t count, uint64_t& written);
  // A target outside 0..size leaves the position; returns the position after the call.
  uint64_t Seek(uint64_t handle, int64_t offset, uint32_t origin);
  // An unknown handle is ignored.
  void Close(uint64_t handle);
  // Sizes above 2^63 - 1 are refused.
  void SetSize(uint64_t handle, uint64_t size);
  bool GetSize(uint64_t handle, uint64_t& size);
  // False, and nothing else done, when an out pointer is missing.
  bool GetTimesByHandle(uint64_t handle, efs_time_t* creation, efs_time_t* access, efs_time_t* modification);
  bool SetTimes(uint64_t handle, efs_time_t creation, efs_time_t access, efs_time_t modification);

  // Names and folders.
  void MakeDir(const WideString& path);
  // Removes a file or an empty folder.
  bool Remove(const WideString& path);
  // Renames or moves a file or folder; the data stays where it is.
  bool Rename(const WideString& oldPath, const WideString& newPath);
  // Rename that puts the entry in the place of an existing one at newPath (a file without open
  // handles or an empty folder, as Remove takes them): the old entry goes and the entry takes
  // its name in one transaction, so a crash leaves the one or the other there. A missing
  // newPath makes it a plain Rename.
  bool RenameReplacing(const WideString& oldPath, const WideString& newPath);
  bool Exists(const WideString& path);
  // Whether path is the folder or lies below it.
  bool IsInside(const WideString& folderPath, const WideString& path);
  uint16_t GetAttributes(const WideString& path);
  // The kind bits (eaFile, eaDirectory) of an entry never change.
  bool SetAttributes(const WideString& path, uint16_t attributes);
  bool GetTimes(const WideString& path, efs_time_t* creation, efs_time_t* access, efs_time_t* modification);
  bool GetSizeByPath(const WideString& path, uint64_t& size);
  bool GetSpace(uint64_t& freeBytes, uint64_t& totalBytes);
  // The bytes of one block, 0 while unmounted: space is taken and freed in whole blocks.
  uint64_t GetBlockSize();

  // The inodes in memory now: those of the loaded folders' entries and of open handles, and
  // any others not yet dropped.
  size_t InodesInMemory();

  // Listings: find handles counted from 1 in each mount. "." and ".." come first.
  uint64_t FindFirst(const WideString& folderPath, EFS_FIND_DATA& data);
  bool FindNext(uint64_t handle, EFS_FIND_DATA& data);
  void FindClose(uint64_t handle);

 private:
  // Holds the lock for one public call. The outermost call, as it ends, keeps the inodes in
  // memory within their limit: no pointer into the name space is left on its stack by then.
  class TCall {
   public:
    explicit TCall(TEFilesystem& fs);
    ~TCall();
    TCall(const TCall&) = delete;
    TCall& operator=(const TCall&) = delete;

   private:
    TEFilesystem& fs_;
    TCritGuard guard_;
  };

  // Stops the worker threads and frees everything without writing to the container.
  void Discard();

  // The limit of the inodes in memory (efilesystem_unload.cpp).
  // Unloads the least recently used folders that nothing holds until the inodes in memory are
  // well below the limit, once they passed it.
  void KeepWithinInodeLimit();
  // Whether the folder's entries may go: no handle or listing on it or an entry of it, no loaded
  // folder among them, and none of them the root or the current folder.
  bool CanUnload(TDentry* folder) const;
  void Unload(TDentry* folder);

  // Paths and the name space (efilesystem_dentries.cpp).
  // Normalised, canonical and absolute, a relative path taken from the current folder.
  WideString PreparePath(const WideString& path);
  TDentry* RequireEntry(const WideString& path);
  TDentry* RequireFolder(const WideString& preparedPath);
  TDentry* Lookup(const WideString& path);
  void EnsureLoaded(TDentry* dentry);
  void LoadDirectory(TDentry* folder);
  std::unique_ptr<TDentry> LoadEntry(TDentry* folder, const DirectoryFormat::DirRecord& record, uint64_t offset);
  // Child-list changes that keep open listings in step.
  std::unique_ptr<TDentry> DetachEntry(TDentry* folder, TDentry* child);
  void InsertEntry(TDentry* folder, const TDentry* before, std::unique_ptr<TDentry> child);
  void WriteDirCount(TFile& directory, uint32_t count);
  void AddDirEntry(TFsTransaction& transaction, TDentry* folder, std::unique_ptr<TDentry> child);
  void RemoveDirEntry(TFsTransaction& transaction, TDentry* child);
  std::unique_ptr<TFile> NewFile(TFsTransaction& transaction, const WideString& name, TDentry* parent,
                                 uint16_t attributes, uint16_t flags);
  void NewDirectory(TFsTransaction& transaction, const WideString& name, TDentry* parent);
  void DestroyEntry(TFsTransaction& transaction, TDentry* dentry);
  void RelinkParent(TFsTransaction& transaction, TDentry* dentry, TDentry* folder);
  WideString FullPath(const TDentry* dentry) const;
  bool IsAncestor(const TDentry* a, const TDentry* b) const;
  bool HasListing(const TDentry* folder) const;
  // The refusals of Remove: a busy file or folder, a folder with contents, the root.
  void RequireRemovable(TDentry* entry);
  bool MoveEntry(const WideString& oldPath, const WideString& newPath, bool replace);

  // File handles (efilesystem_handles.cpp).
  TFile& RequireHandle(uint64_t handle);

  // Open-file records and file data (efilesystem_file_data.cpp).
  std::unique_ptr<TFile> OpenDentry(TDentry* dentry, uint16_t access, uint16_t flags);
  // Writes the inode when the record changed the file, then frees the record.
  void ReleaseFile(std::unique_ptr<TFile> file);
  uint64_t ReadAt(TFile& file, void* buffer, uint64_t count);
  // Reads the blocks of the journaled extents a read of bytes at position spans together; with
  // keepGapInodes, the inode records read over between them are kept as well.
  void ReadJournaledAhead(const TInode& inode, uint64_t position, uint64_t bytes, bool keepGapInodes);
  // Before a change of a folder's records at position whose block only the container holds:
  // reads that block and the folder's next blocks together.
  void ReadFolderBlocksAhead(const TInode& inode, uint64_t position);
  void WriteAt(TFile& file, const void* buffer, uint64_t count);
  void WriteData(TFile& file, uint64_t position, const uint8_t* source, uint64_t count);
  void WriteZeros(TFile& file, uint64_t from, uint64_t to);
  // Allocates blocks up to the byte end; whether the extents changed.
  bool Allocate(TInode& inode, uint64_t end);
  void SetPosition(TFile& file, uint64_t position);
  void Truncate(TFile& file, uint64_t size);
  uint64_t BlockSize() const;

  std::unique_ptr<TBlockManager> blockManager_;
  std::unique_ptr<TInodeManager> inodeManager_;
  // Listed before the tree, so that the tree goes first.
  TLoadedFolders loadedFolders_;
  // The inode count above which the next call unloads folders: a round that could unload
  // little waits for growth, or for a handle to close.
  size_t unloadAt_ = 0;
  int callDepth_ = 0;
  // The real root owns the whole tree; root_ is the root of the name space, itself or a folder below it.
  std::unique_ptr<TDentry> realRoot_;
  TDentry* root_ = nullptr;
  TDentry* currentDir_ = nullptr;
  std::unique_ptr<TBCryptoModule> cryptoModule_;
  uint64_t findHandleCounter_ = 0;
  uint64_t fileHandleCounter_ = 0;
  std::unordered_map<uint64_t, std::unique_ptr<TFindHandleData>> findHandles_;
  std::unordered_map<uint64_t, std::unique_ptr<TFile>> fileHandles_;
  bool mounted_ = false;
  TBlockManagerSettings settings_;
  mutable TCritSection lock_;
};

}  // namespace EFS
