#pragma once
// The scheduler's hands on the container: moves whole runs between run buffers and the
// container on a thread of its own, in the order they are posted, while the scheduler thread
// encrypts or decrypts other runs. Queued runs that follow each other on the container and in
// memory are moved together. Writes are moved by this thread alone, one after the other, each
// over before the next starts; reads from a container that takes concurrent reads are moved by
// reader threads beside it too, several at once, as the disk performs them best. Only these
// threads touch the container between mount and unmount.
// A job may be posted before its bytes are ready (a write still being encrypted elsewhere):
// the thread moves nothing behind it until MarkReady, and a write queued right behind the ones it
// is about to move, continuing them, is waited for and joined to them. A job may be handed on
// once moved (a read to be decrypted elsewhere), done only at MarkDone.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "engine/container.h"
#include "engine/efthread.h"

namespace EFS {

struct TTransferJob {
  IContainer* container = nullptr;
  bool write = false;
  int64_t offset = 0;
  uint8_t* buffer = nullptr;
  uint32_t bytes = 0;
  // Results: the block error code of a failed read, write or seek, or the other error the
  // transfer raised, which the scheduler thread raises again.
  uint32_t error = 0;
  std::exception_ptr failure;
  bool posted = false;
  bool done = false;
  // False until MarkReady when set so before posting.
  bool ready = true;
  // Where set, called on the transfer thread once the job has been moved without a failure
  // other than its error code, instead of marking it done.
  std::function<void()> transferred;
};

class TTransferThread final : public TEFThread {
 public:
  // The most bytes one transfer of jobs moved together holds.
  static constexpr uint64_t kMaxBatchBytes = 4 * 1024 * 1024;
  // Reads that may run at once, this thread's included, and the most bytes each of them holds
  // when they may: whole transfers, since a disk may move a 4 MiB read far faster than four of
  // 1 MiB; a long read of the scheduler's run buffer still keeps several under way.
  static constexpr size_t kReaders = 8;
  static constexpr uint64_t kMaxConcurrentReadBytes = kMaxBatchBytes;

  TTransferThread() = default;
  ~TTransferThread() override;

  // The job is done in turn; once the thread has stopped it is done at once, as a failure.
  void Post(TTransferJob& job);
  // The same for jobs queued together: the thread finds them all at once.
  void Post(std::span<TTransferJob* const> jobs);
  // Waits until a posted job is done.
  void WaitDone(TTransferJob& job);
  bool IsDone(const TTransferJob& job);
  // Called, on whichever thread marked them, each time jobs are done; set before the thread
  // runs. Its owner may so wait for a job and for other work at once.
  void SetOnDone(std::function<void()> onDone) { onDone_ = std::move(onDone); }
  // A posted job's bytes are ready to move, or it failed with the error given and is done
  // without being moved.
  void MarkReady(TTransferJob& job, std::exception_ptr failure);
  // A job handed on is done, with the error its last step raised, if any.
  void MarkDone(TTransferJob& job, std::exception_ptr failure);
  // Does what was posted, then ends the thread.
  void Stop();

  // Moves one job on the calling thread, leaving its error code or other failure on it.
  static void Transfer(TTransferJob& job);

 protected:
  void Execute() override;
  void OnThreadEnd() override;

 private:
  // Moves jobs until the thread ends: all of them on this thread, only reads a reader may take
  // on a reader thread.
  void Serve(bool reader);
  bool CanTake(bool reader) const;
  static bool ReaderMayTake(const TTransferJob& job);
  static bool Continues(const TTransferJob& job, const TTransferJob& next);
  static void TransferBatch(const std::vector<TTransferJob*>& batch);

  std::mutex mutex_;
  std::condition_variable posted_;
  // Wakes the reader threads alone, so that the jobs they never take do not wake them.
  std::condition_variable readable_;
  std::condition_variable done_;
  std::deque<TTransferJob*> queue_;
  std::function<void()> onDone_;
  bool ended_ = false;
  bool readersEnd_ = false;
};

}  // namespace EFS
