#pragma once
// Scope guard over one file handle of a TEFilesystem: the scope's end closes it.
#include <cstdint>
#include <exception>

#include "engine/efilesystem.h"

namespace EFS {

class TEFSFileHandleRAII {
 public:
  TEFSFileHandleRAII(TEFilesystem* filesystem, uint64_t handle)
      : handle_(handle), filesystem_(filesystem), exceptionsAtStart_(std::uncaught_exceptions()) {}
  // An error of the close reaches the owner when the scope ends normally; while another
  // error is already leaving the scope, the close's own error is dropped so the first arrives.
  ~TEFSFileHandleRAII() noexcept(false) {
    if (std::uncaught_exceptions() > exceptionsAtStart_) {
      try {
        filesystem_->Close(handle_);
      } catch (...) {
      }
    } else {
      filesystem_->Close(handle_);
    }
  }
  TEFSFileHandleRAII(const TEFSFileHandleRAII&) = delete;
  TEFSFileHandleRAII& operator=(const TEFSFileHandleRAII&) = delete;

  uint64_t Handle() const { return handle_; }

 private:
  uint64_t handle_;
  TEFilesystem* filesystem_;
  int exceptionsAtStart_;
};

}  // namespace EFS
