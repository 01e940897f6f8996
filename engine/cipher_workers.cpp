#include "engine/cipher_workers.h"

#include <algorithm>
#include <memory>

#include "engine/spin_wait.h"

namespace EFS {

size_t TCipherWorkers::DefaultCount() {
  const size_t cores = std::thread::hardware_concurrency();
  return cores <= 1 ? 0 : std::min(cores - 1, kMaxWorkers);
}

// A thread the system refuses ends the ones started before the error leaves.
TCipherWorkers::TCipherWorkers(ICryptoModule& crypto, size_t count) : crypto_(crypto) {
  try {
    for (size_t i = 0; i < count; ++i) threads_.emplace_back([this] { Work(); });
  } catch (...) {
    End();
    throw;
  }
}

TCipherWorkers::~TCipherWorkers() { End(); }

void TCipherWorkers::End() {
  {
    std::lock_guard lock(mutex_);
    ending_ = true;
  }
  posted_.notify_all();
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

// Notified under the lock: the task may be over, and its owner may end the workers, before a
// notification after the lock would have returned.
void TCipherWorkers::Post(TCipherTask task) {
  std::lock_guard lock(mutex_);
  tasks_.push_back(std::move(task));
  posted_.notify_one();
}

// Nothing leaves a task: its error goes to its Finish, which itself raises nothing.
void TCipherWorkers::Work() {
  std::unique_ptr<IBlockCrypto> crypto;
  uint64_t keyVersion = 0;
  for (;;) {
    TCipherTask task;
    {
      std::unique_lock lock(mutex_);
      auto ready = [this] { return !tasks_.empty() || ending_; };
      if (!SpinUntil(lock, ready)) posted_.wait(lock, ready);
      if (tasks_.empty()) return;
      task = std::move(tasks_.front());
      tasks_.pop_front();
    }
    std::exception_ptr failure;
    try {
      if (!crypto || keyVersion != crypto_.KeyVersion()) {
        keyVersion = crypto_.KeyVersion();
        crypto = crypto_.NewBlockCrypto();
        if (!crypto) throw ICryptoModule::Err(u"No master key!");
      }
      task.Run(*crypto);
    } catch (...) {
      crypto.reset();
      failure = std::current_exception();
    }
    task.Finish(failure);
  }
}

}  // namespace EFS
