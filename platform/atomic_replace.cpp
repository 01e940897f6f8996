#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "platform/folder_sync.h"
#include "platform/host_file.h"

namespace Platform {

TAtomicReplace::TAtomicReplace(std::string target, TReplaceFaultHook fault)
    : target_(std::move(target)), fault_(std::move(fault)) {}

TAtomicReplace::~TAtomicReplace() {
  CloseTemporary();
  if (Pending()) ::unlink(temporary_.c_str());
}

int TAtomicReplace::Create(const std::string& temporary, unsigned permissions) {
  if (const int error = Fault(TReplaceStep::Create)) return error;
  const int handle =
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, static_cast<mode_t>(permissions));
  if (handle < 0) return errno;
  CloseTemporary();
  if (Pending()) ::unlink(temporary_.c_str());
  handle_ = handle;
  temporary_ = temporary;
  written_ = 0;
  return 0;
}

int TAtomicReplace::Write(const void* data, size_t count) {
  if (const int error = Fault(TReplaceStep::Write)) return error;
  if (handle_ < 0) return EBADF;
  if (const int error = WriteFully(handle_, data, count, written_)) return error;
  written_ += static_cast<int64_t>(count);
  return 0;
}

TReplaceResult TAtomicReplace::Commit(const std::function<void()>& beforeRename, TFolderSync folderSync) {
  if (handle_ < 0) return {TReplaceStep::Sync, EBADF};
  int error = Fault(TReplaceStep::Sync);
  if (!error && ::fsync(handle_) != 0) error = errno;
  const int closing = std::exchange(handle_, -1);
  if (::close(closing) != 0 && !error) error = errno;
  if (error) return {TReplaceStep::Sync, error};

  if (beforeRename) beforeRename();
  if ((error = Fault(TReplaceStep::Rename))) return {TReplaceStep::Rename, error};
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return {TReplaceStep::Rename, errno};
  temporary_.clear();

  if (folderSync == TFolderSync::ByCaller) return {TReplaceStep::Rename, 0};
  if (!(error = Fault(TReplaceStep::SyncFolder))) error = SyncFolder(FolderOf(target_));
  return {TReplaceStep::SyncFolder, error};
}

void TAtomicReplace::CloseTemporary() {
  if (handle_ >= 0) ::close(std::exchange(handle_, -1));
}

}  // namespace Platform
