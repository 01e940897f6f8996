#include "fileman/host_path_probe.h"

#include <utility>

#include "fileman/host_source_file.h"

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
    path_ = path;
    ++asked_;
    // Started with the first look-up, so that an operation that never asks starts none.
    if (!thread_.joinable()) thread_ = std::thread([this] { Loop(); });
  }
  changed_.notify_all();
}

bool THostPathProbe::Exists() {
  std::unique_lock<std::mutex> hold(lock_);
  changed_.wait(hold, [this] { return answered_ == asked_; });
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
  return exists_;
}

void THostPathProbe::Loop() {
  uint64_t taken = 0;
  for (;;) {
    QString path;
    {
      std::unique_lock<std::mutex> hold(lock_);
      changed_.wait(hold, [&] { return ending_ || asked_ != taken; });
      if (ending_) return;
      taken = asked_;
      path = path_;
    }
    bool exists = false;
    std::exception_ptr failure;
    try {
      exists = HostPathExists(path);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      const std::lock_guard<std::mutex> hold(lock_);
      // A look-up begun since has made this answer stale.
      if (taken != asked_) continue;
      exists_ = exists;
      failure_ = failure;
      answered_ = taken;
    }
    changed_.notify_all();
  }
}
