// Folder listings through find handles.
#include "engine/efilesystem_find.h"

#include "engine/dentry.h"
#include "engine/efilesystem.h"
#include "engine/inode.h"

namespace EFS {

namespace {

void Describe(const TDentry& entry, EFS_FIND_DATA& data) {
  const TInode& inode = *entry.Inode();
  data.Attributes = inode.Attributes();
  data.CreationTime = inode.CreationTime();
  data.AccessTime = inode.AccessTime();
  data.ModificationTime = inode.ModificationTime();
  data.Size = inode.Size();
  data.Name = entry.Name();
}

}  // namespace

// The listing starts on the folder's first entry, which this call already returns in data, so
// FindNext goes on from the second.
uint64_t TEFilesystem::FindFirst(const WideString& folderPath, EFS_FIND_DATA& data) {
  TCall call(*this);
  TDentry* folder = Lookup(CanonicalPath(NormalizePath(folderPath)));
  if (!folder) throw NoSuchFileErr();
  if (folder->ChildCount() == 0) throw Err(FilesystemErrors::kNoFilesFound);

  // Init sets the counter to 0 and it is raised before use, so the first listing gets handle 1.
  const uint64_t handle = ++findHandleCounter_;
  auto listing = std::make_unique<TFindHandleData>();
  listing->Folder = folder;
  listing->Last = folder->FirstChild();
  Describe(*listing->Last, data);
  findHandles_.emplace(handle, std::move(listing));
  return handle;
}

bool TEFilesystem::FindNext(uint64_t handle, EFS_FIND_DATA& data) {
  TCall call(*this);
  const auto found = findHandles_.find(handle);
  if (found == findHandles_.end()) throw InvalidHandleErr();
  TFindHandleData& listing = *found->second;
  // Last is null here once the entry it named has left the front of the list: after "a" of a, b, c
  // goes, the next call takes FirstChild, now b.
  TDentry* next = listing.Last ? listing.Folder->NextChild(listing.Last) : listing.Folder->FirstChild();
  if (!next) return false;
  Describe(*next, data);
  listing.Last = next;
  return true;
}

void TEFilesystem::FindClose(uint64_t handle) {
  TCall call(*this);
  if (findHandles_.erase(handle) == 0) throw InvalidHandleErr();
  // The folder may have been kept loaded only by this listing, so the raised threshold is dropped
  // and the limit is checked anew as this call ends.
  unloadAt_ = 0;
}

}  // namespace EFS
