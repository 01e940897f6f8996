#pragma once
// The I/O scheduler of a mounted file system, the only one to touch its container. Submitted
// block transfers are joined into runs of adjacent blocks, kept in block order, performed
// reads first, then writes, and decrypted or encrypted before their blocks' I/O ends, so the
// cached blocks always hold plain data. A block belongs to the scheduler from its BeginIO,
// in Submit, to its EndIO. Each block number has at most one transfer in flight: callers wait
// for a block's I/O before they submit its number again. Large runs are encrypted or
// decrypted whole on cipher workers beside the thread (see TFastScheduler).
#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "engine/aligned_buffer.h"
#include "engine/block.h"
#include "engine/cipher_workers.h"
#include "engine/container.h"
#include "engine/crypto_module.h"
#include "engine/efthread.h"
#include "engine/nonblocking_queue.h"
#include "engine/transfer_thread.h"
#include "platform/manual_reset_event.h"

namespace EFS {

enum TIOOperation : uint8_t {
  ioRead = 1,
  ioWrite = 2,
};

// The longest run one transfer holds.
inline constexpr uint32_t kMaxRunBlocks = 32;

// The blocks of one run in ascending block order, held in place: a run started by one block
// grows by at most kMaxRunBlocks - 1 at either end.
class TRunBlocks {
 public:
  explicit TRunBlocks(TBlock* block) { slots_[first_] = block; }

  TBlock* const* begin() const { return slots_.data() + first_; }
  TBlock* const* end() const { return slots_.data() + end_; }
  bool empty() const { return first_ == end_; }
  TBlock* front() const { return slots_[first_]; }
  void push_front(TBlock* block) { slots_[--first_] = block; }
  void push_back(TBlock* block) { slots_[end_++] = block; }
  void pop_front() { ++first_; }

 private:
  std::array<TBlock*, 2 * kMaxRunBlocks> slots_;
  uint32_t first_ = kMaxRunBlocks;
  uint32_t end_ = kMaxRunBlocks + 1;
};

// One pending transfer over consecutive blocks.
struct TRequest {
  uint8_t Operation;
  uint64_t FirstBlock;
  uint64_t LastBlock;
  uint32_t BlockCount;
  uint32_t BlockSize;
  TRunBlocks Blocks;
};

class TScheduler : public TEFThread {
 public:
  static constexpr uint32_t kMaxRunBlocks = EFS::kMaxRunBlocks;
  // How long the thread sleeps when nothing wakes it.
  static constexpr std::chrono::milliseconds kIdleWait{2000};
  // How long Stop waits between wake-ups.
  static constexpr std::chrono::milliseconds kStopPoll{500};

  // Created suspended; Resume starts it once the container and the crypto module are set.
  TScheduler() = default;
  ~TScheduler() override;

  void SetContainer(IContainer* container) { container_ = container; }
  void SetCryptoModule(ICryptoModule* crypto) { crypto_ = crypto; }

  // Hands the block to the thread for an ioRead or ioWrite. With wait, returns once the
  // transfer is over and raises its TBlock error; without, a failure is left as the block's
  // error code. Work the thread can no longer do (it has ended, or its body failed) fails at
  // once: no caller ever waits on a dead thread.
  void Submit(TBlock& block, uint8_t operation, bool wait);
  // Hands the blocks to the thread for one operation, without waiting, and wakes it once they
  // are all queued; blocks that follow each other are handed over as runs.
  void Submit(std::span<TBlock* const> blocks, uint8_t operation);
  void Wake() { wake_.Set(); }
  // Terminates the thread and wakes it until it has ended. A resumed thread first performs
  // every transfer submitted before; one never resumed fails them.
  void Stop();

 protected:
  using TRequestList = std::multimap<uint64_t, std::unique_ptr<TRequest>>;  // by first block

  void Execute() override {}
  // Queues a request over blocks that follow each other; fails them at once when the thread
  // takes no more work.
  virtual void Queue(std::span<TBlock* const> run, uint8_t operation);
  // Fails whatever is still queued or listed, and refuses later submissions.
  void OnThreadEnd() override;
  // Ends the I/O of every block still in the request, leaving the failure of its operation on it.
  static void FailRequest(TRequest& request);
  // Unpins and ends the I/O of every block still in the request, in order.
  static void EndTransfers(TRequest& request);

  Platform::ManualResetEvent wake_{false};
  TNonBlockingQueue<std::unique_ptr<TRequest>> incoming_;
  // Pending requests by first and by last block; a number maps to the first request listed with it.
  std::unordered_map<uint64_t, TRequest*> byFirst_;
  std::unordered_map<uint64_t, TRequest*> byLast_;
  TRequestList writes_;
  TRequestList reads_;
  IContainer* container_ = nullptr;
  ICryptoModule* crypto_ = nullptr;
};

// The scheduler the block manager runs. Its transfer thread moves some runs while this thread
// encrypts or decrypts the next: the runs under way share one ring buffer of kRunBufferBytes
// (kPipelineDepth runs of the longest kind), and are performed and ended in list order. A run of kPooledRunBlocks or
// more is encrypted or decrypted whole by one of the cipher workers, so several cores share a large transfer: a write
// is posted to the transfer thread at once and moved, in its turn, when its ciphertext is ready; a read is handed to a
// worker as soon as it is moved. Smaller runs stay on this thread, where a hand-over would cost more than their cipher.
class TFastScheduler final : public TScheduler {
 public:
  // Four of the transfer thread's largest transfers: one moved while the next ones are ciphered, so
  // that the thread finds a whole transfer ready when it is free. A disk may move a 4 MiB transfer
  // at twice the rate of a 1 MiB one, and a ring of two often left it only part of the next.
  static constexpr size_t kRunBufferBytes = 4 * TTransferThread::kMaxBatchBytes;
  static constexpr size_t kPipelineDepth = kRunBufferBytes / (kMaxRunBlocks * 4096);
  static constexpr uint32_t kPooledRunBlocks = 8;

  TFastScheduler() = default;
  ~TFastScheduler() override;

 protected:
  void Execute() override;
  void OnThreadEnd() override;

 private:
  struct TInFlight {
    std::unique_ptr<TRequest> request;
    TTransferJob job;
    bool pooled = false;   // ciphered by a worker
    size_t ringBytes = 0;  // its bytes in the run buffer, with the end it skipped to wrap
  };

  void MergeIncoming();
  bool JoinPending(TRequest& request);
  void List(std::unique_ptr<TRequest> request);
  void MoveFirstBlock(TRequest& pending, uint64_t newFirst);
  void Unindex(const TRequest& request);
  void PerformListed();
  uint8_t* RunBuffer(const TRequest& request, size_t& ringBytes);
  bool RingFits(size_t bytes);
  void StartTransfer(TRequestList& list);
  void PostStarted();
  void CompleteOldest();
  bool OldestDoneOrIncoming();
  void HandToWorkers(TInFlight& running, uint8_t* buffer);
  // The synchronous scheduler ciphers its runs in the same way.
  friend class TSynchronousScheduler;
  static void EncryptRun(IBlockCrypto& crypto, const TRequest& request, uint8_t* buffer);
  static void DecryptRun(IBlockCrypto& crypto, TRequest& request, uint8_t* buffer, uint32_t error);

  TTransferThread transfers_;
  // Created when the thread starts, ended after every run under way is over.
  std::unique_ptr<TCipherWorkers> workers_;
  // The run buffers, taken in turn from one ring: runs adjacent on the container lie adjacent in
  // memory too, whatever their length, so the transfer thread moves them at once.
  TAlignedBuffer runBuffers_;
  size_t ringSize_ = 0;
  size_t ringHead_ = 0;                  // where the next run goes
  size_t ringUsed_ = 0;                  // from the oldest run under way to the head
  std::deque<TInFlight> inFlight_;       // oldest first; its jobs stay in place while posted
  std::vector<TTransferJob*> unposted_;  // reads started and not yet posted
};

}  // namespace EFS
