#include "engine/synchronous_scheduler.h"

#include <exception>

#include "engine/transfer_thread.h"

namespace EFS {

TSynchronousScheduler::~TSynchronousScheduler() { Stop(); }

// The blocks' I/O ends after the lock is left: a block's waiter may go on at once.
void TSynchronousScheduler::Queue(std::span<TBlock* const> run, uint8_t operation) {
  TBlock& head = *run.front();
  const uint64_t first = head.Number();
  TRequest request{operation,        first, first + run.size() - 1, static_cast<uint32_t>(run.size()), head.Size(),
                   TRunBlocks(&head)};
  for (TBlock* block : run.subspan(1)) request.Blocks.push_back(block);
  for (TBlock* block : run) {
    block->Pin();
    block->BeginIO();
  }
  bool performed = false;
  {
    std::lock_guard lock(mutex_);
    if (!failed_ && !Terminated()) {
      try {
        Perform(request);
        performed = true;
      } catch (...) {
        // As the threaded scheduler's thread ends on such a failure, this one takes no more work.
        failed_ = true;
      }
    }
  }
  if (performed) {
    EndTransfers(request);
  } else {
    FailRequest(request);
  }
}

void TSynchronousScheduler::Perform(TRequest& request) {
  uint8_t* buffer = runBuffer_.Reserve(size_t{request.BlockSize} * request.BlockCount);
  if (request.Operation == ioRead) {
    const uint32_t error = Transfer(request, false);
    TFastScheduler::DecryptRun(*crypto_, request, buffer, error);
    return;
  }
  TFastScheduler::EncryptRun(*crypto_, request, buffer);
  const uint32_t error = Transfer(request, true);
  for (TBlock* block : request.Blocks) {
    if (error != beNone) {
      block->SetError(error);  // the block stays dirty, to be written again
    } else {
      block->ClearFlags(bfDirty);
    }
  }
}

// A failure other than the transfer's own error code ends the scheduler's work, as it ends the
// threaded scheduler's thread.
uint32_t TSynchronousScheduler::Transfer(const TRequest& request, bool write) {
  TTransferJob job;
  job.container = container_;
  job.write = write;
  job.offset = static_cast<int64_t>(request.FirstBlock * request.BlockSize);
  job.buffer = runBuffer_.Data();
  job.bytes = request.BlockSize * request.BlockCount;
  TTransferThread::Transfer(job);
  if (job.failure) std::rethrow_exception(job.failure);
  return job.error;
}

}  // namespace EFS
