#pragma once
// One journal transaction of a file-system operation. The journaled blocks, the bitmaps and
// the inodes return to their committed state by themselves when it is rolled back; what the
// operation changed in the dentry tree registers an undo step here. Dentries taken out of the
// tree during the transaction are parked in it, so that the undo steps can put them back; the
// rest are freed when the transaction ends. Without Commit, the end of the scope rolls back and
// runs the undo steps newest first: a failed operation leaves no phantom entry behind.
#include <functional>
#include <memory>
#include <vector>

namespace EFS {

class TBlockManager;
class TDentry;

class TFsTransaction {
 public:
  explicit TFsTransaction(TBlockManager& blockManager);
  ~TFsTransaction();
  TFsTransaction(const TFsTransaction&) = delete;
  TFsTransaction& operator=(const TFsTransaction&) = delete;

  void OnRollback(std::function<void()> undo) { undo_.push_back(std::move(undo)); }
  TDentry* Park(std::unique_ptr<TDentry> dentry);
  std::unique_ptr<TDentry> Unpark(TDentry* dentry);
  void Commit();

 private:
  TBlockManager& blockManager_;
  std::vector<std::function<void()>> undo_;
  std::vector<std::unique_ptr<TDentry>> parked_;
  bool committed_ = false;
};

}  // namespace EFS
