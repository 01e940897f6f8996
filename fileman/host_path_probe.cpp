#include "fileman/host_path_probe.h"

#include <utility>

#include "fileman/host_names.h"
#include "platform/file_status.h"

THostPathProbe::~THostPathProbe() {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    ending_ = true;
  }
  changed_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void THostPathProbe::Begin(const QString& path) {
  {
    const std::lock_guard<std::mutex> hold(lock_);
    // In the disk's own bytes: a string of its own, never shared with the caller's strings.
    path_ = HostPathBytes(path);
    ++asked_;
    // Started with the first look-up, so that an operation that never asks starts none.
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  changed_.notify_all();
}

bool THostPathProbe::Exists() {
  std::unique_lock<std::mutex> hold(lock_);
  if (taken_ != asked_) {
    // The thread has not come to it yet (a busy machine may keep it waiting for a processor):
    // the caller looks itself rather than wait for the thread and then for the answer.
    Answer(hold);
  } else {
    changed_.wait(hold, [this] { return answered_ == asked_; });
  }
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return exists_;
}

void THostPathProbe::Loop() {
  std::unique_lock<std::mutex> hold(lock_);
  for (;;) {
    changed_.wait(hold, [this] { return ending_ || taken_ != asked_; });
    if (ending_) return;
    Answer(hold);
  }
}

void THostPathProbe::Answer(std::unique_lock<std::mutex>& hold) {
  const uint64_t taken = taken_ = asked_;
  const std::string path = path_;
  hold.unlock();
  bool exists = false;
  std::exception_ptr failure;
  try {
    Platform::TFileStatus status;
    exists = Platform::PathStatus(path, Platform::TLinks::Refuse, status) == 0;
  } catch (...) {
    failure = std::current_exception();
  }
  hold.lock();
  // A look-up begun since has made this answer stale.
  if (taken != asked_) return;
  exists_ = exists;
  failure_ = failure;
  answered_ = taken;
  changed_.notify_all();
}
