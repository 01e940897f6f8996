#pragma once
// Told when a transaction of the block manager is rolled back, so that state kept in memory
// beside the journaled blocks (the inode cache) can return to the committed state as well.
namespace EFS {

class ITransactionListener {
 public:
  // Runs after the journaled blocks, both bitmaps, the free counts and the block caches are
  // back at their last committed state, so reads through journaled streams see that state.
  virtual void TransactionRolledBack() = 0;

 protected:
  ~ITransactionListener() = default;
};

}  // namespace EFS
