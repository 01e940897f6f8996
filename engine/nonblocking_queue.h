#pragma once
// A locked first-in first-out queue whose Pop never waits. Once closed it accepts nothing
// more, so that a consumer that has gone away can never leave work behind in it.
#include <cstddef>
#include <deque>
#include <utility>

#include "engine/eflocks.h"

namespace EFS {

template <typename T>
class TNonBlockingQueue {
 public:
  // Appends the element; false, leaving it with the caller, once the queue is closed.
  bool Push(T&& element) {
    TCritGuard guard(lock_);
    if (closed_) return false;
    elements_.push_back(std::move(element));
    return true;
  }

  // The front element, or an empty one (null) when there is none.
  T Pop() {
    TCritGuard guard(lock_);
    if (elements_.empty()) return T{};
    T element = std::move(elements_.front());
    elements_.pop_front();
    return element;
  }

  void Close() {
    TCritGuard guard(lock_);
    closed_ = true;
  }

  size_t Count() {
    TCritGuard guard(lock_);
    return elements_.size();
  }

 private:
  std::deque<T> elements_;
  bool closed_ = false;
  TCritSection lock_;
};

}  // namespace EFS
