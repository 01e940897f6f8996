#pragma once
// The I/O scheduler: the one thread of a mounted file system that touches the container.
// Submitted block transfers are joined into runs of adjacent blocks, kept in block order,
// performed reads first, then writes, and decrypted or encrypted on this thread alone, so the
// cached blocks always hold plain data. A block belongs to the scheduler from its BeginIO,
// in Submit, to its EndIO. Each block number has at most one transfer in flight: callers wait
// for a block's I/O before they submit its number again.
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "engine/block.h"
#include "engine/container.h"
#include "engine/crypto_module.h"
#include "engine/efthread.h"
#include "engine/nonblocking_queue.h"
#include "platform/manual_reset_event.h"

namespace EFS {

enum TIOOperation : uint8_t {
  ioRead = 1,
  ioWrite = 2,
};

// One pending transfer over consecutive blocks.
struct TRequest {
  uint8_t Operation;
  uint64_t FirstBlock;
  uint64_t LastBlock;
  uint32_t BlockCount;
  uint32_t BlockSize;
  std::deque<TBlock*> Blocks;  // in ascending block order
};

class TScheduler : public TEFThread {
 public:
  // The longest run one transfer holds.
  static constexpr uint32_t kMaxRunBlocks = 32;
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
  void Wake() { wake_.Set(); }
  // Terminates the thread and wakes it until it has ended. A resumed thread first performs
  // every transfer submitted before; one never resumed fails them.
  void Stop();

 protected:
  using TRequestList = std::multimap<uint64_t, std::unique_ptr<TRequest>>;  // by first block

  void Execute() override {}
  // Fails whatever is still queued or listed, and refuses later submissions.
  void OnThreadEnd() override;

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

// The scheduler the block manager runs.
class TFastScheduler final : public TScheduler {
 public:
  TFastScheduler() = default;
  ~TFastScheduler() override;

 protected:
  void Execute() override;

 private:
  struct TFreeBuffer {
    void operator()(uint8_t* buffer) const { std::free(buffer); }
  };

  void MergeIncoming();
  bool JoinPending(TRequest& request);
  void List(std::unique_ptr<TRequest> request);
  void MoveFirstBlock(TRequest& pending, uint64_t newFirst);
  void Unindex(const TRequest& request);
  void PerformListed();
  void PerformRead(TRequest& request);
  void PerformWrite(TRequest& request);
  uint8_t* RunBuffer(size_t bytes);

  std::unique_ptr<uint8_t, TFreeBuffer> runBuffer_;
  size_t runBufferSize_ = 0;
};

}  // namespace EFS
