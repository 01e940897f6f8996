#pragma once
// The threads of the block pipeline hand each other work every few microseconds. A thread that
// sleeps between two pieces has to be woken for the next, and on a virtual machine a wake-up may
// take longer than the piece itself: such a thread looks again for a short while before it sleeps.
#include <chrono>
#include <mutex>
#include <thread>

namespace EFS {

inline constexpr std::chrono::microseconds kSpinBeforeSleep{50};

inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  for (int i = 0; i < 32; ++i) __builtin_ia32_pause();
#else
  std::this_thread::yield();
#endif
}

// With the lock held: whether ready() came to hold within the spin time, letting the lock go
// between two looks so that the thread that makes it hold may take it.
template <typename TPredicate>
bool SpinUntil(std::unique_lock<std::mutex>& lock, TPredicate ready) {
  if (ready()) return true;
  const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
  do {
    lock.unlock();
    SpinPause();
    lock.lock();
    if (ready()) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

// The same for a condition read without a lock.
template <typename TPredicate>
bool SpinUntil(TPredicate ready) {
  if (ready()) return true;
  const auto until = std::chrono::steady_clock::now() + kSpinBeforeSleep;
  do {
    SpinPause();
    if (ready()) return true;
  } while (std::chrono::steady_clock::now() < until);
  return false;
}

}  // namespace EFS
