/*
 * Runs a worker as a std::thread that waits at a gate, executes the derived body at most once and
 * then signals its end. The worker writes fatal_ before it sets finished_, and the owner reads it
 * only afterwards, so it needs no lock. The registry holds plain pointers and owns no thread.
 */
#include "engine/efthread.h"

#include <algorithm>
#include <system_error>

#include "platform/system_error_text.h"

namespace EFS {

TEFThread::TEFThread() {
  TEFThreadMonitor::Instance().Add(this);
  try {
    thread_ = std::thread(&TEFThread::ThreadEntry, this);
  } catch (const std::system_error& error) {
    // The destructor does not run when the constructor throws, so the entry must be taken out
    // here.
    TEFThreadMonitor::Instance().Remove(this);
    throw EFException(WindowsErrorText(error.code().value()));
  }
}

TEFThread::~TEFThread() {
  StopAndWait();
  thread_.join();
  TEFThreadMonitor::Instance().Remove(this);
}

void TEFThread::Resume() {
  // Must precede the gate: a worker that passes while suspended_ is still true skips Execute.
  suspended_.store(false, std::memory_order_release);
  startGate_.Set();
}

void TEFThread::StopAndWait() {
  Terminate();
  OpenStartGate();
  WaitFor();
}

void TEFThread::ThreadEntry(TEFThread* self) {
  self->startGate_.Wait();
  if (!self->Suspended()) {
    try {
      self->Execute();
    } catch (const EFException& error) {
      self->fatal_ = std::make_unique<EFFatalException>(error.Message);
    } catch (...) {
      self->fatal_ = std::make_unique<EFFatalException>();
    }
  }
  try {
    self->OnThreadEnd();
  } catch (...) {
    // An error already kept from the body takes precedence.
    if (!self->fatal_) self->fatal_ = std::make_unique<EFFatalException>();
  }
  self->finished_.Set();
}

TEFThreadMonitor& TEFThreadMonitor::Instance() {
  static TEFThreadMonitor monitor;
  return monitor;
}

void TEFThreadMonitor::Add(TEFThread* thread) {
  TCritGuard guard(lock_);
  threads_.push_back(thread);
}

void TEFThreadMonitor::Remove(TEFThread* thread) {
  TCritGuard guard(lock_);
  const auto found = std::find(threads_.begin(), threads_.end(), thread);
  if (found != threads_.end()) threads_.erase(found);
}

bool TEFThreadMonitor::Contains(const TEFThread* thread) {
  TCritGuard guard(lock_);
  return std::find(threads_.begin(), threads_.end(), thread) != threads_.end();
}

size_t TEFThreadMonitor::Count() {
  TCritGuard guard(lock_);
  return threads_.size();
}

}  // namespace EFS
