#include "engine/transfer_thread.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/block.h"

namespace EFS {

TTransferThread::~TTransferThread() { Stop(); }

// The condition variables belong to this object, which outlives every wait on them, so they
// are notified after the lock is left: a woken thread never runs into the lock still held.
void TTransferThread::Post(TTransferJob& job) {
  TTransferJob* const jobs[] = {&job};
  Post(jobs);
}

// Whether a helper may take them is decided under the lock: a worker may mark a job failed
// meanwhile.
void TTransferThread::Post(std::span<TTransferJob* const> jobs) {
  bool helpable = false;
  {
    std::lock_guard lock(mutex_);
    for (TTransferJob* job : jobs) {
      job->posted = true;
      if (ended_) {
        job->failure = std::make_exception_ptr(EFFatalException());
        job->done = true;
      } else {
        queue_.push_back(job);
        helpable = helpable || HelperMayTake(*job);
      }
    }
    if (ended_) return;
  }
  posted_.notify_all();
  if (helpable) helpable_.notify_all();
}

void TTransferThread::WaitDone(TTransferJob& job) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&job] { return job.done; });
}

bool TTransferThread::IsDone(const TTransferJob& job) {
  std::lock_guard lock(mutex_);
  return job.done;
}

void TTransferThread::MarkReady(TTransferJob& job, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (failure && !job.failure) job.failure = failure;
    job.ready = true;
  }
  posted_.notify_all();
  helpable_.notify_all();
}

void TTransferThread::MarkDone(TTransferJob& job, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (failure && !job.failure) job.failure = failure;
    job.done = true;
  }
  done_.notify_all();
  if (onDone_) onDone_();
}

void TTransferThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    Terminate();
    posted_.notify_one();
  }
  OpenStartGate();
  WaitFor();
}

// The helper threads end with this one, each after the transfer it is in; whatever is still
// queued then fails as the thread ends.
void TTransferThread::Execute() {
  std::vector<std::thread> helpers;
  struct TJoin {
    TTransferThread& self;
    std::vector<std::thread>& helpers;
    ~TJoin() {
      {
        std::lock_guard lock(self.mutex_);
        self.helpersEnd_ = true;
      }
      self.helpable_.notify_all();
      for (std::thread& helper : helpers) helper.join();
    }
  } join{*this, helpers};
  try {
    while (helpers.size() + 1 < kThreads) helpers.emplace_back([this] { Serve(true); });
  } catch (const std::system_error&) {
    // Fewer helpers move the transfers all the same.
  }
  Serve(false);
}

// Under the lock: the first job queued is ready and this thread's to move. A job that failed
// before it was ready is any thread's, to be done without being moved.
bool TTransferThread::CanTake(bool helper) const {
  if (queue_.empty() || !queue_.front()->ready) return false;
  return !helper || HelperMayTake(*queue_.front());
}

bool TTransferThread::HelperMayTake(const TTransferJob& job) {
  return !job.failure && (job.write ? job.container->ConcurrentWrites() : job.container->ConcurrentReads());
}

// The jobs of a batch are all ready.
void TTransferThread::Serve(bool helper) {
  std::vector<TTransferJob*> batch;
  for (;;) {
    batch.clear();
    {
      std::unique_lock lock(mutex_);
      auto ends = [this, helper] { return helper ? helpersEnd_ : queue_.empty() && Terminated(); };
      (helper ? helpable_ : posted_).wait(lock, [&] { return ends() || CanTake(helper); });
      if (ends()) return;
      if (queue_.front()->failure) {
        queue_.front()->done = true;
        queue_.pop_front();
        lock.unlock();
        done_.notify_all();
        if (onDone_) onDone_();
        continue;
      }
      const uint64_t limit = BatchLimit(*queue_.front());
      uint64_t bytes = 0;
      auto joins = [&] {
        return !queue_.empty() && !queue_.front()->failure && Continues(*batch.back(), *queue_.front()) &&
               bytes + queue_.front()->bytes <= limit;
      };
      do {
        batch.push_back(queue_.front());
        bytes += queue_.front()->bytes;
        queue_.pop_front();
        // A write that continues the batch and is still being encrypted is waited for: the disk
        // moves one long write much faster than the short ones it would otherwise be cut into.
        posted_.wait(lock, [&] { return !joins() || queue_.front()->ready; });
      } while (joins());
      // Transfers queued behind a batch a helper may not take wait for a helper only once they
      // come first.
      if (!queue_.empty() && HelperMayTake(*queue_.front())) helpable_.notify_all();
    }
    TransferBatch(batch);
    // A job handed on may be done, and gone, as soon as its next step has it: each hook is
    // called from a copy, and after the other jobs of the batch are marked done.
    std::vector<std::function<void()>> handOn;
    {
      std::lock_guard lock(mutex_);
      for (TTransferJob* job : batch) {
        if (job->transferred && !job->failure) {
          handOn.push_back(job->transferred);
        } else {
          job->done = true;
        }
      }
    }
    done_.notify_all();
    if (onDone_ && handOn.size() < batch.size()) onDone_();
    for (const std::function<void()>& hook : handOn) hook();
  }
}

uint64_t TTransferThread::BatchLimit(const TTransferJob& first) {
  if (first.write) return first.container->ConcurrentWrites() ? kMaxConcurrentWriteBytes : kMaxBatchBytes;
  return first.container->ConcurrentReads() ? kMaxConcurrentReadBytes : kMaxBatchBytes;
}

bool TTransferThread::Continues(const TTransferJob& job, const TTransferJob& next) {
  return next.container == job.container && next.write == job.write && next.offset == job.offset + job.bytes &&
         next.buffer == job.buffer + job.bytes;
}

// Jobs that continue each other on the container and in memory are moved by one transfer,
// which the device performs much faster than several small ones. Should it fail, each job is
// tried on its own, so that only the runs that really fail carry the error.
void TTransferThread::TransferBatch(const std::vector<TTransferJob*>& batch) {
  if (batch.size() > 1) {
    TTransferJob whole = *batch.front();
    for (size_t i = 1; i < batch.size(); ++i) whole.bytes += batch[i]->bytes;
    Transfer(whole);
    if (whole.error == 0 && !whole.failure) return;
  }
  for (TTransferJob* job : batch) Transfer(*job);
}

// Nothing posted is left waiting when the thread ends, however it ends.
void TTransferThread::OnThreadEnd() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
    for (TTransferJob* job : queue_) {
      job->failure = std::make_exception_ptr(EFFatalException());
      job->done = true;
    }
    queue_.clear();
  }
  done_.notify_all();
  if (onDone_) onDone_();
}

void TTransferThread::Transfer(TTransferJob& job) {
  try {
    if (job.write) {
      job.container->WriteAt(job.buffer, job.bytes, job.offset);
    } else {
      job.container->ReadAt(job.buffer, job.bytes, job.offset);
    }
  } catch (const IContainer::ReadErr&) {
    job.error = beRead;
  } catch (const IContainer::WriteErr&) {
    job.error = beWrite;
  } catch (const IContainer::SeekErr&) {
    job.error = beSeek;
  } catch (...) {
    job.failure = std::current_exception();
  }
}

}  // namespace EFS
