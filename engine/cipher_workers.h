#pragma once
// A few threads that encrypt or decrypt whole runs for the I/O scheduler, so that a large
// transfer is ciphered on several cores while the scheduler keeps the order of the transfers.
// Each worker runs its tasks under block operations of its own, made from the crypto module
// and made again whenever the module's master key changes. Every posted task is finished,
// one way or the other, before the workers end.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/crypto_module.h"

namespace EFS {

struct TCipherTask {
  // Encrypts or decrypts one run with the worker's block operations.
  std::function<void(IBlockCrypto& crypto)> Run;
  // Called once the run is over, with the error it raised, if any; the task is then let go.
  std::function<void(std::exception_ptr failure)> Finish;
};

class TCipherWorkers {
 public:
  // More workers than this gain nothing: a few cores cipher faster than a disk moves the bytes.
  static constexpr size_t kMaxWorkers = 4;
  // One core for the scheduler, the rest up to kMaxWorkers; none on a single core, where the
  // scheduler ciphers every run itself.
  static size_t DefaultCount();

  TCipherWorkers(ICryptoModule& crypto, size_t count);
  // Finishes every posted task, then ends the threads.
  ~TCipherWorkers();
  TCipherWorkers(const TCipherWorkers&) = delete;
  TCipherWorkers& operator=(const TCipherWorkers&) = delete;

  void Post(TCipherTask task);

 private:
  void Work();
  void End();

  ICryptoModule& crypto_;
  std::mutex mutex_;
  std::condition_variable posted_;
  std::deque<TCipherTask> tasks_;
  bool ending_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace EFS
