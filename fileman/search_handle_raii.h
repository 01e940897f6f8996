#pragma once
// Scope guard over one open engine listing: the scope's end closes the find handle, also when
// an error leaves the listing.
#include <cstdint>
#include <exception>

#include "engine/efilesystem.h"

class TEFSSearchHandleRAII {
 public:
  TEFSSearchHandleRAII(EFS::TEFilesystem* filesystem, uint64_t handle)
      : handle_(handle), filesystem_(filesystem), exceptionsAtStart_(std::uncaught_exceptions()) {}
  // While another error is already leaving the scope, an error of the close is dropped so the
  // first one arrives.
  ~TEFSSearchHandleRAII() noexcept(false) {
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
      try {
        filesystem_->FindClose(handle_);
      } catch (...) {
      }
    } else {
      filesystem_->FindClose(handle_);
    }
  }
  TEFSSearchHandleRAII(const TEFSSearchHandleRAII&) = delete;
  TEFSSearchHandleRAII& operator=(const TEFSSearchHandleRAII&) = delete;

  uint64_t Handle() const { return handle_; }

 private:
  uint64_t handle_;
  EFS::TEFilesystem* filesystem_;
  int exceptionsAtStart_;
};
