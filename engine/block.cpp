#include "engine/block.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <utility>

#include "engine/block_buffer_pool.h"
#include "engine/spin_wait.h"

namespace EFS {

namespace {

// The wake-ups of blocks' I/O events. The event's state changes to idle under the lock its
// waiters check it under, so no completion can slip between a waiter's check and its sleep;
// std::atomic wait/notify gives no such guarantee here (libstdc++ looks for sleepers with a plain
// load after the releasing store, and a waiter it misses sleeps until something else wakes it).
// The locks and wake-ups live outside the blocks, so a waiter may destroy its block as soon as
// it sees the event set.
class TIOWakeups {
 public:
  struct TStripe {
    std::mutex lock;
    std::condition_variable idle;
  };

  static TStripe& For(const void* block) {
    // Never destroyed: blocks may still end their I/O while the program's statics go.
    static TIOWakeups* const wakeups = new TIOWakeups;
    return wakeups->stripes_[(reinterpret_cast<uintptr_t>(block) / alignof(TBlock)) % kStripes];
  }

 private:
  static constexpr size_t kStripes = 64;
  TStripe stripes_[kStripes];
};

}  // namespace

TBlock::TBlock(uint16_t size, uint64_t number)
    : number_(number), size_(size), buffer_(BlockBuffers::Take(size, true)) {}

TBlock::TBlock(uint16_t size, uint64_t number, TToBeRead)
    : number_(number), size_(size), buffer_(BlockBuffers::Take(size, false)) {}

TBlock::TBlock(uint16_t size, uint64_t number, uint8_t* buffer, TReused)
    : number_(number), size_(size), buffer_(buffer) {}

TBlock::TBlock(const TBlock& other)
    : flags_(other.Flags()),
      number_(other.number_),
      size_(other.size_),
      buffer_(BlockBuffers::Take(other.size_, true)) {}

TBlock::TBlock(const TBlock& other, uint8_t* buffer)
    : flags_(other.Flags()), number_(other.number_), size_(other.size_), buffer_(buffer), ownsBuffer_(false) {}

TBlock::~TBlock() {
  if (ownsBuffer_) BlockBuffers::Give(buffer_, size_);
}

uint8_t* TBlock::ReleaseBuffer() {
  if (!ownsBuffer_) return nullptr;
  ownsBuffer_ = false;
  return std::exchange(buffer_, nullptr);
}

void TBlock::Unpin() {
  int32_t pins = pins_.load(std::memory_order_acquire);
  while (pins > 0 && !pins_.compare_exchange_weak(pins, pins - 1, std::memory_order_acq_rel)) {
  }
}

void TBlock::BeginIO() {
  idle_.store(0, std::memory_order_release);
  SetError(beNone);
  SetFlags(bfBusy);
}

void TBlock::EndIO() {
  TIOWakeups::TStripe& stripe = TIOWakeups::For(this);
  {
    std::lock_guard<std::mutex> guard(stripe.lock);
    ClearFlags(bfBusy);
    idle_.store(1, std::memory_order_release);
  }
  // Past this point nothing of the block is touched: its waiter may have destroyed it already.
  stripe.idle.notify_all();
}

void TBlock::WaitIO() const {
  if (SpinUntil([this] { return IsIdle(); })) return;
  TIOWakeups::TStripe& stripe = TIOWakeups::For(this);
  std::unique_lock<std::mutex> guard(stripe.lock);
  stripe.idle.wait(guard, [this] { return IsIdle(); });
}

void TBlock::CheckError() const {
  switch (Error()) {
    case beRead:
      throw ReadErr();
    case beWrite:
      throw WriteErr();
    case beSeek:
      throw SeekErr();
    default:
      break;
  }
}

}  // namespace EFS
