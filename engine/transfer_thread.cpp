#include "engine/transfer_thread.h"

#include <algorithm>
#include <system_error>
#include <thread>

#include "engine/block.h"
#include "engine/spin_wait.h"

namespace EFS {

TTransferThread::~TTransferThread() { Stop(); }

// The condition variables belong to this object, which outlives every wait on them, so they
// are notified after the lock is left: a woken thread never runs into the lock still held.
void TTransferThread::Post(TTransferJob& job) {
  TTransferJob* const jobs[] = {&job};
  Post(jobs);
}

// Whether a reader may take them is decided under the lock: once it is left, a job may be under
// way, and its failure field written.
void TTransferThread::Post(std::span<TTransferJob* const> jobs) {
  bool readable = false;
  {
    std::lock_guard lock(mutex_);
    for (TTransferJob* job : jobs) {
      job->posted = true;
      if (ended_) {
        job->failure = std::make_exception_ptr(EFFatalException());
        job->done = true;
      } else {
        queue_.push_back(job);
        readable = readable || ReaderMayTake(*job);
      }
    }
    if (ended_) return;
  }
  posted_.notify_one();
  if (readable) readable_.notify_all();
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
  posted_.notify_one();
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

// The reader threads end with this one, each after the transfer it is in; whatever is still
// queued then fails as the thread ends.
void TTransferThread::Execute() {
  std::vector<std::thread> readers;
  struct TJoin {
    TTransferThread& self;
    std::vector<std::thread>& readers;
    ~TJoin() {
      {
        std::lock_guard lock(self.mutex_);
        self.readersEnd_ = true;
      }
      self.readable_.notify_all();
      for (std::thread& reader : readers) reader.join();
    }
  } join{*this, readers};
  try {
    while (readers.size() + 1 < kReaders) readers.emplace_back([this] { Serve(true); });
  } catch (const std::system_error&) {
    // Fewer readers move the reads all the same.
  }
  Serve(false);
}

// Under the lock: the first job queued is ready and this thread's to move. A job that failed
// before it was ready is any thread's, to be done without being moved.
bool TTransferThread::CanTake(bool reader) const {
  if (queue_.empty() || !queue_.front()->ready) return false;
  return !reader || ReaderMayTake(*queue_.front());
}

bool TTransferThread::ReaderMayTake(const TTransferJob& job) {
  return !job.write && !job.failure && job.container->ConcurrentReads();
}

// The jobs of a batch are all ready.
void TTransferThread::Serve(bool reader) {
  std::vector<TTransferJob*> batch;
  for (;;) {
    batch.clear();
    {
      std::unique_lock lock(mutex_);
      auto ends = [this, reader] { return reader ? readersEnd_ : queue_.empty() && Terminated(); };
      // The readers, many and seldom all needed, sleep at once.
      auto ready = [&] { return ends() || CanTake(reader); };
      if (reader || !SpinUntil(lock, ready)) (reader ? readable_ : posted_).wait(lock, ready);
      if (ends()) return;
      if (queue_.front()->failure) {
        queue_.front()->done = true;
        queue_.pop_front();
        lock.unlock();
        done_.notify_all();
        if (onDone_) onDone_();
        continue;
      }
      const TTransferJob& first = *queue_.front();
      const uint64_t limit =
          !first.write && first.container->ConcurrentReads() ? kMaxConcurrentReadBytes : kMaxBatchBytes;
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
        auto readyToJoin = [&] { return !joins() || queue_.front()->ready; };
        if (!SpinUntil(lock, readyToJoin)) posted_.wait(lock, readyToJoin);
      } while (joins());
      // Reads queued behind a write wait for a reader only once they come first.
      if (!queue_.empty() && batch.front()->write && ReaderMayTake(*queue_.front())) readable_.notify_all();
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
      job.container->Seek(job.offset);
      job.container->Write(job.buffer, job.bytes);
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
