#pragma once
// A locked first-in first-out queue whose Pop waits while it is empty. The emptiness test and
// the wait are one step under the queue's lock, so no push is ever missed.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <utility>

namespace EFS {

template <typename T>
class TBlockingQueue {
 public:
  void Push(T element) {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      elements_.push_back(std::move(element));
    }
    pushed_.notify_one();
  }

  T Pop() {
    std::unique_lock<std::mutex> guard(mutex_);
    pushed_.wait(guard, [this] { return !elements_.empty(); });
    return TakeFront();
  }

  // The front element, or an empty one (null) when there is none.
  T TryPop() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (elements_.empty()) return T{};
    return TakeFront();
  }

  size_t Count() {
    std::lock_guard<std::mutex> guard(mutex_);
    return elements_.size();
  }

 private:
  T TakeFront() {
    T element = std::move(elements_.front());
    elements_.pop_front();
    return element;
  }

  std::mutex mutex_;
  std::condition_variable pushed_;
  std::deque<T> elements_;
};

}  // namespace EFS
