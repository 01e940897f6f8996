#pragma once
// Told when a transaction of the block manager begins, commits or is rolled back, so that state
// kept in memory beside the journaled blocks (the inode cache) can follow the transaction: what
// a committed transaction changed stays, what a rolled-back one changed is undone. Joining a
// transaction that is already open is no new transaction.
namespace EFS {

class ITransactionListener {
 public:
  virtual void TransactionBegun() = 0;
  // Runs once the journal has taken the transaction: it can no longer be rolled back.
  virtual void TransactionCommitted() = 0;
  // Runs after the journaled blocks, both bitmaps, the free counts and the block caches are
  // back at their last committed state, so reads through journaled streams see that state.
  virtual void TransactionRolledBack() = 0;

 protected:
  ~ITransactionListener() = default;
};

}  // namespace EFS
