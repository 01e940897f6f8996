/*
 * Carries a container's transfers to one host file over a single handle. Mount opens and locks the
 * file; Read and Write then move bytes at position_, which Seek sets and a successful transfer
 * advances, while ReadAt and the async block calls work from offsets of their own. The async calls
 * transfer at once but queue a completion, which the block hears of in WaitForIO; Close runs that
 * first. Failures are thrown, except in the async calls, which leave them on the block.
 */
#include "engine/winfile_container.h"

#include <cerrno>

#include "engine/block.h"
#include "platform/file_lock.h"
#include "platform/file_status.h"
#include "platform/host_file.h"
#include "platform/system_error_text.h"

namespace EFS {

namespace {

// Blocks are numbered from the start of the file: block 3 of 4096 bytes lies at 12288.
int64_t BlockOffset(const TBlock& block) { return static_cast<int64_t>(block.Number() * block.Size()); }

}  // namespace

TWinfileContainer::~TWinfileContainer() { Close(); }

void TWinfileContainer::Mount(uint16_t mode, const WideString& path) {
  const std::string hostPath = Platform::ToUtf8(path);
  // The host would silently open the path cut at the first NUL.
  if (hostPath.find('\0') != std::string::npos) throw MountErr(WindowsErrorText(EINVAL));

  const unsigned flags =
      (mode == kModeReadWrite ? Platform::kOpenWrite : Platform::kOpenRead) | Platform::kOpenSyncWrites;
  const Platform::TUnbufferedOpen opened = Platform::OpenUnbuffered(hostPath, flags);
  if (opened.handle < 0) throw MountErr(WindowsErrorText(errno));
  const int handle = opened.handle;
  const bool unbuffered = opened.direct;

  Platform::TFileStatus status;
  int error = Platform::FileStatus(handle, status);
  if (error == 0 && status.Kind == Platform::TFileKind::Folder) error = EISDIR;
  if (error == 0) error = Platform::LockExclusive(handle);
  // Nothing owns the new handle yet, so it has to be closed here before the throw.
  if (error != 0) {
    Platform::CloseFile(handle);
    throw MountErr(WindowsErrorText(error));
  }

  // The earlier file is let go only now, so a failed mount leaves it open with its position.
  Close();
  handle_ = handle;
  unbuffered_ = unbuffered;
  position_ = 0;
  path_ = path;
  mode_ = mode;
}

void TWinfileContainer::Close() {
  WaitForIO();
  if (handle_ >= 0) {
    Platform::CloseFile(handle_);
    handle_ = -1;
  }
}

int64_t TWinfileContainer::GetSize() {
  Platform::TFileStatus status;
  if (const int error = Platform::FileStatus(handle_, status)) throw SeekErr(WindowsErrorText(error));
  return status.Size;
}

void TWinfileContainer::ReadBlock(TBlock& block) { Read(block.Buffer(), block.Size()); }

void TWinfileContainer::Read(void* buffer, uint32_t count) {
  if (const int error = Platform::ReadFully(handle_, buffer, count, position_)) throw ReadErr(WindowsErrorText(error));
  position_ += count;
}

// Leaves position_ alone, so reads on several threads disturb neither each other nor a Seek.
void TWinfileContainer::ReadAt(void* buffer, uint32_t count, int64_t offset) {
  if (handle_ < 0) throw SeekErr(WindowsErrorText(EBADF));
  if (offset < 0) throw SeekErr(WindowsErrorText(EINVAL));
  if (const int error = Platform::ReadFully(handle_, buffer, count, offset)) throw ReadErr(WindowsErrorText(error));
}

void TWinfileContainer::WriteBlock(const TBlock& block) { Write(block.Buffer(), block.Size()); }

void TWinfileContainer::Write(const void* buffer, uint32_t count) {
  if (const int error = Platform::WriteFully(handle_, buffer, count, position_))
    throw WriteErr(WindowsErrorText(error));
  position_ += count;
}

void TWinfileContainer::Seek(int64_t offset) {
  if (handle_ < 0) throw SeekErr(WindowsErrorText(EBADF));
  if (offset < 0) throw SeekErr(WindowsErrorText(EINVAL));
  position_ = offset;
}

// The transfer is over on return, yet the block must live until WaitForIO, since completions_
// keeps a pointer to it.
void TWinfileContainer::ReadBlockAsync(TBlock& block) {
  if (Platform::ReadFully(handle_, block.Buffer(), block.Size(), BlockOffset(block)) != 0) block.SetError(beRead);
  completions_.push_back({&block, true});
}

void TWinfileContainer::WriteBlockAsync(TBlock& block) {
  if (Platform::WriteFully(handle_, block.Buffer(), block.Size(), BlockOffset(block)) != 0) block.SetError(beWrite);
  completions_.push_back({&block, false});
}

void TWinfileContainer::WaitForIO() {
  std::vector<TCompletion> completions;
  // Emptied first, so a transfer queued while the blocks are being told waits for the next call
  // instead of changing the vector under the loop.
  completions.swap(completions_);
  for (const TCompletion& completion : completions) {
    TBlock& block = *completion.block;
    if (completion.read) {
      // A failed read does not set bfValid, but its block is unpinned and ended all the same.
      if (block.Error() == beNone) block.SetFlags(bfValid);
      block.Unpin();
    }
    block.EndIO();
  }
}

}  // namespace EFS
