#include "engine/efilesystem_transaction.h"

#include <algorithm>

#include "engine/block_manager.h"
#include "engine/dentry.h"

namespace EFS {

TFsTransaction::TFsTransaction(TBlockManager& blockManager) : blockManager_(blockManager) {
  blockManager_.BeginTransaction();
}

TFsTransaction::~TFsTransaction() {
  if (!committed_) {
    // The error that ends the operation is already on its way: nothing here may replace it.
    try {
      blockManager_.Rollback();
    } catch (...) {
    }
    for (auto undo = undo_.rbegin(); undo != undo_.rend(); ++undo) {
      try {
        (*undo)();
      } catch (...) {
      }
    }
  }
  // What is still parked belongs to entries removed for good, or whose creation was undone.
  parked_.clear();
}

TDentry* TFsTransaction::Park(std::unique_ptr<TDentry> dentry) {
  parked_.push_back(std::move(dentry));
  return parked_.back().get();
}

std::unique_ptr<TDentry> TFsTransaction::Unpark(TDentry* dentry) {
  const auto found =
      std::find_if(parked_.begin(), parked_.end(), [dentry](const auto& p) { return p.get() == dentry; });
  if (found == parked_.end()) return nullptr;
  std::unique_ptr<TDentry> taken = std::move(*found);
  parked_.erase(found);
  return taken;
}

void TFsTransaction::Commit() {
  blockManager_.Commit();
  committed_ = true;
}

}  // namespace EFS
