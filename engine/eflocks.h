#pragma once
// The engine's locking primitives: a re-entrant section and the guard every locked operation uses.
#include "platform/reentrant_lock.h"

namespace EFS {

class TCritSection : public Platform::ReentrantLock {};

class TCritGuard {
 public:
  explicit TCritGuard(TCritSection* section) : section_(section) { section_->Enter(); }
  explicit TCritGuard(TCritSection& section) : TCritGuard(&section) {}
  ~TCritGuard() { section_->Leave(); }
  TCritGuard(const TCritGuard&) = delete;
  TCritGuard& operator=(const TCritGuard&) = delete;

 private:
  TCritSection* section_;
};

}  // namespace EFS
