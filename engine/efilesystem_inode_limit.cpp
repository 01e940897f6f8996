// The limit of the inodes in memory: the outermost public call, as it ends, unloads the least
// recently used folders nothing holds, and the inodes of their entries go with them. An unloaded
// folder loads again on its next use, as after a mount.
#include <algorithm>
#include <vector>

#include "engine/dentry.h"
#include "engine/efilesystem.h"
#include "engine/efilesystem_find.h"
#include "engine/inode.h"
#include "engine/inode_manager.h"

namespace EFS {

TEFilesystem::TCall::TCall(TEFilesystem& fs) : fs_(fs), guard_(fs.lock_) { ++fs_.callDepth_; }

TEFilesystem::TCall::~TCall() {
  if (--fs_.callDepth_ > 0) return;
  // Only memory is at stake: a round that fails leaves the folders loaded.
  try {
    fs_.KeepWithinInodeLimit();
  } catch (...) {
  }
}

size_t TEFilesystem::InodesInMemory() {
  TCritGuard guard(lock_);
  return inodeManager_ ? inodeManager_->CachedCount() : 0;
}

void TEFilesystem::KeepWithinInodeLimit() {
  if (!mounted_ || !inodeManager_) return;
  const size_t limit = std::max<size_t>(settings_.InodeCacheLimit, 1);
  if (inodeManager_->CachedCount() <= std::max(limit, unloadAt_)) return;
  const size_t target = limit - limit / 4;
  // The folder used last stays, however large: a folder above the limit by itself would
  // otherwise load anew at every call that works in it.
  TDentry* const newest = loadedFolders_.Newest();
  for (TDentry* folder = loadedFolders_.Oldest(); folder != newest && inodeManager_->CachedCount() > target;) {
    // The folder's entries hold no listed folder (CanUnload), so the next one outlives the unload.
    TDentry* next = loadedFolders_.Newer(folder->LoadedPlace());
    if (CanUnload(folder)) Unload(folder);
    folder = next;
  }
  unloadAt_ = inodeManager_->CachedCount() + limit / 4;
}

bool TEFilesystem::CanUnload(TDentry* folder) const {
  if (folder == realRoot_.get() || folder == root_ || folder == currentDir_) return false;
  if (folder->OpenCount() > 0 || HasListing(folder)) return false;
  for (TDentry* entry = folder->FirstChild(); entry; entry = folder->NextChild(entry)) {
    if (entry->Name() == u"." || entry->Name() == u"..") continue;
    if (entry->OpenCount() > 0 || entry == root_ || entry == currentDir_) return false;
    if (entry->ChildCount() > 0 || entry->LoadedPlace().Listed()) return false;
  }
  return true;
}

void TEFilesystem::Unload(TDentry* folder) {
  std::vector<uint64_t> inodes;
  inodes.reserve(folder->ChildCount());
  for (TDentry* entry = folder->FirstChild(); entry; entry = folder->NextChild(entry)) {
    if (entry->Name() != u"." && entry->Name() != u"..") inodes.push_back(entry->Inode()->Number());
  }
  folder->LoadedPlace().Leave();
  folder->ClearChildren();
  for (uint64_t number : inodes) inodeManager_->DropUnused(number);
}

}  // namespace EFS
