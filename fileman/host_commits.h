#pragma once
// The files of one bulk extract, finished on a few sync threads while the calling thread goes on
// to the next files: each one's commit writes whatever of it is still in memory to its staging
// file, makes it durable and renames it over its target. Syncs of many files at once cost
// the disk little more than one, since the file system joins them into one flush of its journal.
// Each file takes its target's place only once its bytes are durable; files take their places in
// the order their syncs end, each on its own: a commit that fails leaves its target as it was and
// the other files go on.
//
//   THostCommits commits;
//   commits.Add(step, [staged] { staged->Commit(Platform::TFolderSync::ByCaller); });
//   if (auto failure = commits.TakeFailure()) ...;
//   commits.Finish();
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "fileman/file_operation.h"

// A commit that failed: its step, and what its commit raised.
struct THostCommitFailure {
  TFileOperation Step;
  std::exception_ptr Error;
};

class THostCommits {
 public:
  THostCommits();
  // Drops every commit not yet taken by a sync thread, and waits for the sync threads to end the
  // commits they have begun.
  ~THostCommits();
  THostCommits(const THostCommits&) = delete;
  THostCommits& operator=(const THostCommits&) = delete;

  // Hands a file over with its commit, which raises what fails and leaves no staging file behind
  // then, and with the step that made it (its Destination is the target). Waits while
  // kMaxUnfinished files handed over are not done with. A commit that never runs is dropped with
  // whatever it holds.
  void Add(const TFileOperation& step, std::function<void()> commit);
  // The first commit that failed, once; nothing while none has, and nothing for later ones: as
  // with the steps, the first failure is the one reported.
  std::optional<THostCommitFailure> TakeFailure();
  // The steps whose files took their targets' places since the last call, in that order.
  std::vector<TFileOperation> TakeCommitted();
  // Whether a file handed over for this target is not done with yet.
  bool Pending(const WideString& destination);
  // Waits until every file handed over has taken its target's place or failed to.
  void Finish();

  static constexpr size_t kSyncThreads = 16;
  static constexpr size_t kMaxUnfinished = 32;

 private:
  struct TEntry {
    TFileOperation step;
    std::function<void()> commit;
  };

  void SyncLoop();
  // The file has taken its place, or failed to with what its commit raised.
  void Done(const TFileOperation& step, std::exception_ptr failure);

  std::mutex lock_;
  // A file waits for a sync thread, or the threads are to end: one thread is woken per file, so
  // that a file handed over does not wake every idle thread to race for it.
  std::condition_variable work_;
  // A file is done with: the caller may hand over more, or stop waiting in Finish.
  std::condition_variable done_;
  std::deque<TEntry> waiting_;
  std::multiset<WideString> pending_;
  std::vector<TFileOperation> committed_;
  std::optional<THostCommitFailure> failure_;
  bool failed_ = false;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};
