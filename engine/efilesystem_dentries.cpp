// The name space in memory: the path walk, the lazy loading of folders, and the entries of
// directory files as folders and files are made, removed and moved.
#include <algorithm>
#include <array>

#include "engine/block_manager.h"
#include "engine/dentry.h"
#include "engine/directory_format.h"
#include "engine/efilesystem.h"
#include "engine/efilesystem_find.h"
#include "engine/efilesystem_transaction.h"
#include "engine/inode.h"
#include "engine/inode_manager.h"
#include "engine/open_file.h"

namespace EFS {

using namespace DirectoryFormat;

namespace {

// Records read from a directory file at a time while a folder loads.
constexpr size_t kRecordsPerRead = 128;

bool IsSeparator(char16_t unit) { return unit == u'/' || unit == u'\\'; }

// Whether a record names the folder itself or a folder above it: the name space would go on
// without end below it.
bool LeadsBack(const TDentry* folder, const DirRecord& record) {
  for (const TDentry* above = folder; above; above = above->Parent())
    if (above->Inode()->Number() == record.inode) return true;
  return false;
}

}  // namespace

WideString TEFilesystem::PreparePath(const WideString& path) {
  WideString prepared = CanonicalPath(NormalizePath(path));
  if (prepared.empty() || !IsSeparator(prepared[0]))
    prepared = CanonicalPath(NormalizePath(JoinPath(GetCurrentDir(), prepared)));
  return prepared;
}

TDentry* TEFilesystem::RequireEntry(const WideString& path) {
  TDentry* dentry = Lookup(PreparePath(path));
  if (!dentry) throw NoSuchFileErr();
  return dentry;
}

TDentry* TEFilesystem::RequireFolder(const WideString& path) {
  TDentry* folder = Lookup(path);
  if (!folder) throw NoSuchFileErr();
  if (!folder->IsDirectory()) throw InvalidFileErr(FilesystemErrors::kNotADirectory);
  return folder;
}

TDentry* TEFilesystem::Lookup(const WideString& path) {
  if (!root_) return nullptr;
  if (path == u"/") return root_;
  // A leading '\' makes a path absolute as a leading '/' does.
  const WideString full = (path.empty() || !IsSeparator(path[0])) ? JoinPath(GetCurrentDir(), path) : path;

  TDentry* dentry = root_;
  EnsureLoaded(dentry);
  size_t start = 0;
  while (start <= full.size()) {
    size_t end = start;
    while (end < full.size() && !IsSeparator(full[end])) ++end;
    const std::u16string_view component(full.data() + start, end - start);
    start = end + 1;
    if (component.empty() || component == u".") continue;
    if (component == u"..") {
      if (dentry != root_ && dentry->Parent()) dentry = dentry->Parent();
      continue;
    }
    dentry = dentry->FindChild(WideString(component));
    if (!dentry) return nullptr;
    EnsureLoaded(dentry);
  }
  return dentry;
}

void TEFilesystem::EnsureLoaded(TDentry* dentry) {
  if (!dentry->IsDirectory()) return;
  if (dentry->ChildCount() == 0) LoadDirectory(dentry);
  loadedFolders_.Touch(dentry, dentry->LoadedPlace());
}

void TEFilesystem::LoadDirectory(TDentry* folder) {
  if (!folder) throw Err(FilesystemErrors::kNullDirectoryEntry);
  std::unique_ptr<TFile> file = OpenDentry(folder, 0, 0);
  folder->ClearChildren();
  // A damaged size would have the loop read holes, and list their free records, far beyond
  // anything the container holds.
  const TSuperblock& superblock = blockManager_->Superblock();
  if (file->Inode->Size() / superblock.BlockSize() > superblock.TotalBlocks())
    throw EFIntegrityException(FilesystemErrors::kOutOfRange);
  try {
    std::array<uint8_t, kCountSize> countBytes{};
    if (ReadAt(*file, countBytes.data(), kCountSize) < kCountSize) return;
    const uint32_t count = DecodeCount(countBytes);

    std::vector<uint8_t> records(kRecordsPerRead * kRecordSize);
    uint32_t inUse = 0;
    while (inUse < count) {
      const uint64_t offset = file->Position;
      const uint64_t read = ReadAt(*file, records.data(), records.size());
      const size_t whole = static_cast<size_t>(read / kRecordSize);
      if (whole == 0) break;
      std::vector<DirRecord> decoded;
      std::vector<uint64_t> inodes;
      decoded.reserve(whole);
      for (size_t k = 0; k < whole; ++k) {
        decoded.push_back(DecodeRecord(std::span(records).subspan(k * kRecordSize).first<kRecordSize>()));
        const DirRecord& record = decoded.back();
        if (record.inUse && record.name != u"." && record.name != u"..") inodes.push_back(record.inode);
      }
      // The batch's inode records are read together instead of one after another.
      inodeManager_->ReadAhead(inodes);
      for (size_t k = 0; k < whole && inUse < count; ++k) {
        const uint64_t recordOffset = offset + k * kRecordSize;
        const DirRecord& record = decoded[k];
        if (!record.inUse) {
          folder->FreeRecords().push_back(recordOffset);
          continue;
        }
        folder->AttachChild(LoadEntry(folder, record, recordOffset));
        ++inUse;
      }
      if (read < records.size()) break;
    }
  } catch (...) {
    // Half a folder in memory would write a record count too small at its next change.
    folder->ClearChildren();
    throw;
  }
}

// "." and ".." stand for the folder and its parent whatever inode their records name: a folder
// moved by an older version of the program still names its former parent there, which may be
// gone, or be removed later while this entry holds it.
std::unique_ptr<TDentry> TEFilesystem::LoadEntry(TDentry* folder, const DirRecord& record, uint64_t offset) {
  if (record.name == u".") return std::make_unique<TDentry>(folder->Inode(), folder, record.name, offset);
  if (record.name == u"..") {
    const TDentry* parent = folder->Parent() ? folder->Parent() : folder;
    return std::make_unique<TDentry>(parent->Inode(), folder, record.name, offset);
  }
  if (LeadsBack(folder, record)) throw EFIntegrityException(FilesystemErrors::kFolderLoop);
  TInode* inode = inodeManager_->GetInode(record.inode);
  // GetInode pinned it: any other pin is another entry's on the same inode, and removing one of
  // the two names would delete the inode under the other.
  const bool namedElsewhere = inode->Pins() > 1;
  std::unique_ptr<TDentry> entry;
  if (!namedElsewhere) entry = std::make_unique<TDentry>(inode, folder, record.name, offset);
  inodeManager_->ReleaseInode(inode);
  if (namedElsewhere) throw EFIntegrityException(FilesystemErrors::kNamedTwice);
  return entry;
}

std::unique_ptr<TDentry> TEFilesystem::DetachEntry(TDentry* folder, TDentry* child) {
  for (auto& [handle, listing] : findHandles_)
    if (listing->Folder == folder && listing->Last == child) listing->Last = folder->PreviousChild(child);
  return folder->DetachChild(child);
}

void TEFilesystem::InsertEntry(TDentry* folder, const TDentry* before, std::unique_ptr<TDentry> child) {
  if (!child) return;
  if (!folder->HasChild(before)) before = nullptr;
  TDentry* inserted = child.get();
  folder->InsertChild(before, std::move(child));
  // An entry put back is not returned again by a listing that has gone past its place.
  const TDentry* previous = folder->PreviousChild(inserted);
  for (auto& [handle, listing] : findHandles_)
    if (listing->Folder == folder && listing->Last == previous) listing->Last = inserted;
}

void TEFilesystem::WriteDirCount(TFile& directory, uint32_t count) {
  std::array<uint8_t, kCountSize> bytes{};
  EncodeCount(count, bytes);
  SetPosition(directory, 0);
  WriteAt(directory, bytes.data(), bytes.size());
}

void TEFilesystem::AddDirEntry(TFsTransaction& transaction, TDentry* folder, std::unique_ptr<TDentry> child) {
  if (!folder || !child || !IsStorableName(child->Name())) {
    if (child) transaction.Park(std::move(child));
    throw PathErr();
  }
  TDentry* added = child.get();
  folder->AttachChild(std::move(child));

  std::unique_ptr<TFile> directory = OpenDentry(folder, 0, 0);
  std::deque<uint64_t>& freeRecords = folder->FreeRecords();
  const bool reused = !freeRecords.empty();
  const uint64_t offset = reused ? freeRecords.front() : directory->Inode->Size();
  if (reused) freeRecords.pop_front();
  // A moved entry goes back to its old record should the move fail.
  const uint64_t previousOffset = added->RecordOffset();
  added->SetRecordOffset(offset);
  transaction.OnRollback([this, &transaction, folder, added, offset, reused, previousOffset] {
    if (folder->HasChild(added)) transaction.Park(DetachEntry(folder, added));
    if (reused) folder->FreeRecords().push_front(offset);
    added->SetRecordOffset(previousOffset);
  });

  std::array<uint8_t, kRecordSize> record;
  EncodeRecord({true, added->Name(), added->Inode()->Number()}, record);
  SetPosition(*directory, offset);
  WriteAt(*directory, record.data(), record.size());
  WriteDirCount(*directory, folder->ChildCount());
  ReleaseFile(std::move(directory));
}

void TEFilesystem::RemoveDirEntry(TFsTransaction& transaction, TDentry* child) {
  if (!child || !child->Parent()) throw PathErr();
  TDentry* folder = child->Parent();
  if (!folder->HasChild(child)) return;

  const uint64_t offset = child->RecordOffset();
  // Undone changes come back in reverse order, so the entry that followed this one is there
  // again by the time this one returns.
  const TDentry* following = folder->NextChild(child);
  transaction.Park(DetachEntry(folder, child));
  transaction.OnRollback(
      [this, &transaction, folder, child, following] { InsertEntry(folder, following, transaction.Unpark(child)); });

  std::unique_ptr<TFile> directory = OpenDentry(folder, 0, 0);
  WriteDirCount(*directory, folder->ChildCount());
  const uint8_t freeMark = kRecordFree;
  SetPosition(*directory, offset + kInUseOffset);
  WriteAt(*directory, &freeMark, 1);
  ReleaseFile(std::move(directory));

  folder->FreeRecords().push_back(offset);
  transaction.OnRollback([folder, offset] {
    std::deque<uint64_t>& freeRecords = folder->FreeRecords();
    const auto last = std::find(freeRecords.rbegin(), freeRecords.rend(), offset);
    if (last != freeRecords.rend()) freeRecords.erase(std::next(last).base());
  });
}

std::unique_ptr<TFile> TEFilesystem::NewFile(TFsTransaction& transaction, const WideString& name, TDentry* parent,
                                             uint16_t attributes, uint16_t flags) {
  TDentry* dentry = nullptr;
  if (name == u"/") {
    TInode* inode = inodeManager_->CreateInode(nullptr, attributes);
    blockManager_->Superblock().SetRootInode(inode->Number());
    realRoot_ = std::make_unique<TDentry>(inode, nullptr, u"/", 0);
    root_ = dentry = realRoot_.get();
  } else {
    TInode* inode = inodeManager_->CreateInode(parent->Inode(), attributes);
    auto created = std::make_unique<TDentry>(inode, parent, name, 0);
    dentry = created.get();
    AddDirEntry(transaction, parent, std::move(created));
  }
  auto file = std::make_unique<TFile>(dentry, 0, flags);
  file->Written = true;
  return file;
}

void TEFilesystem::NewDirectory(TFsTransaction& transaction, const WideString& name, TDentry* parent) {
  if (name.empty()) throw PathErr();
  if (blockManager_->Superblock().FreeBlocks() < 2) throw NoSpaceErr();

  std::unique_ptr<TFile> file = NewFile(transaction, name, parent, eaDirectory, 0);
  const std::array<uint8_t, kCountSize> noRecords{};
  WriteAt(*file, noRecords.data(), noRecords.size());
  TDentry* folder = file->Dentry;
  TInode* parentInode = parent ? parent->Inode() : folder->Inode();
  ReleaseFile(std::move(file));

  AddDirEntry(transaction, folder, std::make_unique<TDentry>(folder->Inode(), folder, u".", 0));
  AddDirEntry(transaction, folder, std::make_unique<TDentry>(parentInode, folder, u"..", 0));
}

void TEFilesystem::DestroyEntry(TFsTransaction& transaction, TDentry* dentry) {
  // "." holds the entry's own inode: it goes before the inode does.
  dentry->ClearChildren();
  const uint64_t number = dentry->Inode()->Number();
  TInode* inode = dentry->ReleaseInode();
  transaction.OnRollback([this, dentry, number] {
    TInode* again = inodeManager_->GetInode(number);
    dentry->ReplaceInode(again);
    inodeManager_->ReleaseInode(again);
  });
  inodeManager_->DeleteInode(inode);
}

void TEFilesystem::RelinkParent(TFsTransaction& transaction, TDentry* dentry, TDentry* folder) {
  TInode* inode = dentry->Inode();
  inode->SetParent(folder->Inode()->Number());
  if (TDentry* dotDot = dentry->IsDirectory() ? dentry->FindChild(u"..") : nullptr) {
    TInode* oldParent = dotDot->Inode();
    dotDot->ReplaceInode(folder->Inode());
    transaction.OnRollback([dotDot, oldParent] { dotDot->ReplaceInode(oldParent); });

    std::array<uint8_t, kRecordSize> record;
    EncodeRecord({true, u"..", folder->Inode()->Number()}, record);
    std::unique_ptr<TFile> directory = OpenDentry(dentry, 0, 0);
    SetPosition(*directory, dotDot->RecordOffset());
    WriteAt(*directory, record.data(), record.size());
    ReleaseFile(std::move(directory));
  }
  inodeManager_->WriteInode(inode);
}

WideString TEFilesystem::FullPath(const TDentry* dentry) const {
  if (!dentry) throw Err(FilesystemErrors::kNullDirectoryEntry);
  if (dentry == root_) return u"/";
  WideString path = dentry->Name();
  const TDentry* ancestor = dentry->Parent();
  for (; ancestor && ancestor != root_; ancestor = ancestor->Parent()) path = JoinPath(ancestor->Name(), path);
  // Below the root of the name space; else the walk ended at the real root, named "/".
  return ancestor ? JoinPath(u"/", path) : path;
}

bool TEFilesystem::IsAncestor(const TDentry* a, const TDentry* b) const {
  for (const TDentry* walk = b; walk; walk = walk->Parent())
    if (walk == a) return true;
  return false;
}

}  // namespace EFS
