/*
 * Gathers folders and syncs each once; adding a folder again replaces its step but keeps its first
 * place in the order.
 */
#include "fileman/host_folder_syncs.h"

#include "platform/folder_sync.h"

void THostFolderSyncs::Add(const std::string& folder, const TFileOperation& step) {
  const auto [place, added] = lastStep_.insert_or_assign(folder, step);
  if (added) order_.push_back(place->first);
}

void THostFolderSyncs::SyncAll(const std::function<void(const TFileOperation& step, int error)>& failed) {
  // Both members are emptied before the loop, so a folder added from within failed waits for the
  // next SyncAll.
  const std::vector<std::string> order = std::move(order_);
  std::map<std::string, TFileOperation> lastStep = std::move(lastStep_);
  order_.clear();
  lastStep_.clear();
  for (const std::string& folder : order) {
    if (const int error = Platform::SyncFolder(folder)) failed(lastStep[folder], error);
  }
}
