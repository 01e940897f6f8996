#include "engine/transfer_thread.h"

#include "engine/block.h"

namespace EFS {

TTransferThread::~TTransferThread() { Stop(); }

// The condition variables belong to this object, which outlives every wait on them, so they
// are notified after the lock is left: a woken thread never runs into the lock still held.
void TTransferThread::Post(TTransferJob& job) {
  TTransferJob* const jobs[] = {&job};
  Post(jobs);
}

void TTransferThread::Post(std::span<TTransferJob* const> jobs) {
  {
    std::lock_guard lock(mutex_);
    for (TTransferJob* job : jobs) {
      job->posted = true;
      if (ended_) {
        job->failure = std::make_exception_ptr(EFFatalException());
        job->done = true;
      } else {
        queue_.push_back(job);
      }
    }
    if (ended_) return;
  }
  posted_.notify_one();
}

void TTransferThread::WaitDone(TTransferJob& job) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&job] { return job.done; });
}

void TTransferThread::MarkReady(TTransferJob& job, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (failure && !job.failure) job.failure = failure;
    job.ready = true;
  }
  posted_.notify_one();
}

void TTransferThread::MarkDone(TTransferJob& job, std::exception_ptr failure) {
  {
    std::lock_guard lock(mutex_);
    if (failure && !job.failure) job.failure = failure;
    job.done = true;
  }
  done_.notify_all();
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

// A job that failed before it was ready ends without being moved; the jobs of a batch are
// all ready.
void TTransferThread::Execute() {
  std::vector<TTransferJob*> batch;
  for (;;) {
    batch.clear();
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock,
                   [this] { return (!queue_.empty() && queue_.front()->ready) || (queue_.empty() && Terminated()); });
      if (queue_.empty()) return;
      if (queue_.front()->failure) {
        queue_.front()->done = true;
        queue_.pop_front();
        lock.unlock();
        done_.notify_all();
        continue;
      }
      uint64_t bytes = 0;
      do {
        batch.push_back(queue_.front());
        bytes += queue_.front()->bytes;
        queue_.pop_front();
      } while (!queue_.empty() && queue_.front()->ready && !queue_.front()->failure &&
               Continues(*batch.back(), *queue_.front()) && bytes + queue_.front()->bytes <= kMaxBatchBytes);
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
    for (const std::function<void()>& hook : handOn) hook();
  }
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
}

void TTransferThread::Transfer(TTransferJob& job) {
  try {
    job.container->Seek(job.offset);
    if (job.write) {
      job.container->Write(job.buffer, job.bytes);
    } else {
      job.container->Read(job.buffer, job.bytes);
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
