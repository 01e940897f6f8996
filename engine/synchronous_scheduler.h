#pragma once
// The I/O scheduler of tests and fuzzing: each submitted run is performed at once on the
// submitting thread (encrypted and written, or read and decrypted) and its blocks' I/O ends
// before Submit returns, so no block passes between threads. Runs are not joined or reordered:
// each is one transfer. Threads that submit at the same time (a caller and the journal writer)
// take turns, the container and the crypto module's block operations being for one thread at a
// time. Errors are those of the threaded scheduler: a failed container transfer leaves its code
// on the run's blocks; any other failure fails the run with its operation's code, and so fails
// every run submitted after it, as it does every run submitted after Stop.
#include <cstdint>
#include <mutex>
#include <span>

#include "engine/aligned_buffer.h"
#include "engine/io_scheduler.h"

namespace EFS {

class TSynchronousScheduler final : public TScheduler {
 public:
  TSynchronousScheduler() = default;
  ~TSynchronousScheduler() override;

 protected:
  void Queue(std::span<TBlock* const> run, uint8_t operation) override;

 private:
  // Moves the run between the container and the run buffer; the block error code of a failed
  // container transfer, or beNone.
  uint32_t Transfer(const TRequest& request, bool write);
  void Perform(TRequest& request);

  // Taken for each run while it is ciphered and moved; nothing else is locked under it.
  std::mutex mutex_;
  TAlignedBuffer runBuffer_;
  bool failed_ = false;
};

}  // namespace EFS
