#include "engine/transfer_thread.h"

#include "engine/block.h"

namespace EFS {

TTransferThread::~TTransferThread() { Stop(); }

// The condition variables belong to this object, which outlives every wait on them, so they
// are notified after the lock is left: a woken thread never runs into the lock still held.
void TTransferThread::Post(TTransferJob& job) {
  {
    std::lock_guard lock(mutex_);
    job.posted = true;
    if (ended_) {
      job.failure = std::make_exception_ptr(EFFatalException());
      job.done = true;
      return;
    }
    queue_.push_back(&job);
  }
  posted_.notify_one();
}

void TTransferThread::WaitDone(TTransferJob& job) {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [&job] { return job.done; });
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

void TTransferThread::Execute() {
  for (;;) {
    TTransferJob* job = nullptr;
    {
      std::unique_lock lock(mutex_);
      posted_.wait(lock, [this] { return !queue_.empty() || Terminated(); });
      if (queue_.empty()) return;
      job = queue_.front();
      queue_.pop_front();
    }
    Transfer(*job);
    {
      std::lock_guard lock(mutex_);
      job->done = true;
    }
    done_.notify_all();
  }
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
