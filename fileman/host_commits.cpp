/*
 * Runs commits on a pool of threads fed by a bounded queue. Add enters the target in pending_ and
 * queues the commit; SyncLoop takes it, runs it outside the lock and reports to Done, which
 * records the outcome and removes the target in one locked step. So once Finish returns,
 * TakeFailure and TakeCommitted see the outcome of every commit handed over before.
 */
#include "fileman/host_commits.h"

#include <utility>

THostCommits::THostCommits() = default;

THostCommits::~THostCommits() {
  // Outlives the lock and the joins, so what the dropped commits hold is released without lock_
  // held.
  std::deque<TEntry> dropped;
  {
    const std::lock_guard<std::mutex> hold(lock_);
    dropped = std::move(waiting_);
    waiting_.clear();
    ending_ = true;
  }
  work_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void THostCommits::Add(const TFileOperation& step, std::function<void()> commit) {
  {
    std::unique_lock<std::mutex> hold(lock_);
    done_.wait(hold, [this] { return pending_.size() < kMaxUnfinished; });
    // The threads start with the first file, so that an extract of folders only starts none.
    if (threads_.empty()) {
      for (size_t i = 0; i < kSyncThreads; ++i) threads_.emplace_back([this] { SyncLoop(); });
    }
    pending_.insert(step.Destination);
    waiting_.push_back({step, std::move(commit)});
  }
  work_.notify_one();
}

std::optional<THostCommitFailure> THostCommits::TakeFailure() {
  const std::lock_guard<std::mutex> hold(lock_);
  return std::exchange(failure_, std::nullopt);
}

std::vector<TFileOperation> THostCommits::TakeCommitted() {
  const std::lock_guard<std::mutex> hold(lock_);
  return std::exchange(committed_, {});
}

bool THostCommits::Pending(const WideString& destination) {
  const std::lock_guard<std::mutex> hold(lock_);
  return pending_.contains(destination);
}

void THostCommits::Finish() {
  std::unique_lock<std::mutex> hold(lock_);
  done_.wait(hold, [this] { return pending_.empty(); });
}

void THostCommits::SyncLoop() {
  for (;;) {
    TEntry entry;
    {
      std::unique_lock<std::mutex> hold(lock_);
      work_.wait(hold, [this] { return ending_ || !waiting_.empty(); });
      // Empty here means that ending_ is set, as the wait ends on nothing else then.
      if (waiting_.empty()) return;
      entry = std::move(waiting_.front());
      waiting_.pop_front();
    }
    std::exception_ptr failure;
    try {
      entry.commit();
    } catch (...) {
      failure = std::current_exception();
    }
    // What the commit held goes before the file counts as done with.
    entry.commit = nullptr;
    Done(entry.step, failure);
  }
}

void THostCommits::Done(const TFileOperation& step, std::exception_ptr failure) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    if (!failure) {
      committed_.push_back(step);
    } else if (!failed_) {
      // Stays set after TakeFailure has emptied failure_, which keeps later failures from being
      // reported.
      failed_ = true;
      failure_ = THostCommitFailure{step, failure};
    }
    // Erases a single entry: erasing by value would remove both when a target was handed over
    // twice, and Pending would turn false too early.
    pending_.erase(pending_.find(step.Destination));
  }
  done_.notify_all();
}
