/*
 * Writes a file's new version under a temporary name and renames it over the target. Create opens
 * the temporary file, Write and WriteUncached append at the offset written_, and Commit syncs,
 * closes, renames and syncs the folder, in that order. handle_ tells whether the file is open and
 * temporary_ whether its name still has to be removed; they end separately, so a Commit that fails
 * before the rename leaves a closed file whose name the destructor unlinks.
 */
#include "platform/atomic_replace.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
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
  // The previous temporary file is given up only once the new one is open, so a failed Create
  // leaves the earlier state as it was.
  CloseTemporary();
  if (Pending()) ::unlink(temporary_.c_str());
  handle_ = handle;
  temporary_ = temporary;
  written_ = 0;
  uncachedRefused_ = false;
  wroteUncached_ = false;
  return 0;
}

int TAtomicReplace::Write(const void* data, size_t count) {
  if (const int error = Fault(TReplaceStep::Write)) return error;
  if (handle_ < 0) return EBADF;
  if (const int error = WriteFully(handle_, data, count, written_)) return error;
  // Moves only after the whole write succeeded, so a call repeated after a failure starts at the
  // same offset.
  written_ += static_cast<int64_t>(count);
  return 0;
}

int TAtomicReplace::WriteUncached(const void* data, size_t count) {
  if (const int error = Fault(TReplaceStep::Write)) return error;
  if (handle_ < 0) return EBADF;
  const auto* bytes = static_cast<const uint8_t*>(data);
  // A count of 10000 gives 8192 bytes in whole blocks and leaves 1808 for the cached write below.
  // written_ is then off a block boundary, and later calls use the cache until it is on one again.
  const size_t blocks = count / kUncachedBlock * kUncachedBlock;
  const bool aligned = written_ % kUncachedBlock == 0 && reinterpret_cast<uintptr_t>(bytes) % kUncachedBlock == 0;
  size_t done = 0;
  if (aligned && blocks > 0 && OpenUncached()) {
    int error = 0;
    // 5 MiB go out as pieces of 2, 2 and 1 MiB.
    for (size_t piece = 0; error == 0 && piece < blocks; piece += kUncachedWriteBytes) {
      const size_t length = std::min(kUncachedWriteBytes, blocks - piece);
      error = WriteFully(uncached_, bytes + piece, length, written_ + static_cast<int64_t>(piece));
    }
    if (error == 0) {
      done = blocks;
      wroteUncached_ = true;
    } else if (error == EINVAL) {
      // The file system opened the file past its cache but refuses this write there: whatever
      // of it arrived is written again through the cache, and so is everything after it.
      CloseUncached();
      uncachedRefused_ = true;
    } else {
      return error;
    }
  }
  if (const int error = WriteFully(handle_, bytes + done, count - done, written_ + static_cast<int64_t>(done)))
    return error;
  written_ += static_cast<int64_t>(count);
  return 0;
}

bool TAtomicReplace::OpenUncached() {
  if (uncached_ >= 0) return true;
  // A refusal is remembered until the next Create, so the second open is not tried again for each
  // write.
  if (uncachedRefused_) return false;
  if (Fault(TReplaceStep::OpenUncached) != 0) {
    uncachedRefused_ = true;
    return false;
  }
  const TUnbufferedOpen opened = OpenUnbuffered(temporary_, kOpenWrite | kOpenNoLink);
  if (opened.direct) {
    uncached_ = opened.handle;
    return true;
  }
  // Writes that wait for the disk one by one are slower than the cache and its sync at the end.
  if (opened.handle >= 0) ::close(opened.handle);
  uncachedRefused_ = true;
  return false;
}

void TAtomicReplace::CloseUncached() {
  if (uncached_ >= 0) ::close(std::exchange(uncached_, -1));
}

TReplaceResult TAtomicReplace::Commit(const std::function<void()>& beforeRename, TFolderSync folderSync) {
  if (handle_ < 0) return {TReplaceStep::Sync, EBADF};
  int error = Fault(TReplaceStep::Sync);
  // The sync of either descriptor covers the file, also the blocks and size the uncached writes
  // left to it.
  if (!error && ::fsync(handle_) != 0) error = errno;
  CloseUncached();
  // handle_ is cleared before the close, so that the destructor cannot close the same number again
  // after the system has given it to another file. An error from close counts too, unless the sync
  // has already failed.
  const int closing = std::exchange(handle_, -1);
  if (::close(closing) != 0 && !error) error = errno;
  if (error) return {TReplaceStep::Sync, error};

  if (beforeRename) beforeRename();
  if ((error = Fault(TReplaceStep::Rename))) return {TReplaceStep::Rename, error};
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) return {TReplaceStep::Rename, errno};
  // The name is gone after the rename; clearing it ends Pending and leaves the destructor nothing
  // to unlink.
  temporary_.clear();

  if (folderSync == TFolderSync::ByCaller) return {TReplaceStep::Rename, 0};
  if (!(error = Fault(TReplaceStep::SyncFolder))) error = SyncFolder(FolderOf(target_));
  return {TReplaceStep::SyncFolder, error};
}

void TAtomicReplace::CloseTemporary() {
  CloseUncached();
  if (handle_ >= 0) ::close(std::exchange(handle_, -1));
}

}  // namespace Platform
