#include "engine/winfile_container.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "engine/block.h"
#include "platform/system_error_text.h"

namespace EFS {

namespace {

// Moves all count bytes at offset: 0, or the errno of the failure. A transfer the system ends
// early (end of file, full disk) is a failure as well.
int ReadFully(int handle, uint8_t* data, size_t count, int64_t offset) {
  while (count > 0) {
    const ssize_t done = ::pread(handle, data, count, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return ENODATA;
    data += done;
    count -= static_cast<size_t>(done);
    offset += done;
  }
  return 0;
}

int WriteFully(int handle, const uint8_t* data, size_t count, int64_t offset) {
  while (count > 0) {
    const ssize_t done = ::pwrite(handle, data, count, offset);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (done == 0) return ENOSPC;
    data += done;
    count -= static_cast<size_t>(done);
    offset += done;
  }
  return 0;
}

int64_t BlockOffset(const TBlock& block) { return static_cast<int64_t>(block.Number() * block.Size()); }

}  // namespace

TWinfileContainer::~TWinfileContainer() { Close(); }

void TWinfileContainer::Mount(uint16_t mode, const WideString& path) {
  const std::string hostPath = Platform::ToUtf8(path);
  // The host would silently open the path cut at the first NUL.
  if (hostPath.find('\0') != std::string::npos) throw MountErr(WindowsErrorText(EINVAL));

  const int flags = (mode == kModeReadWrite ? O_RDWR : O_RDONLY) | O_DSYNC | O_CLOEXEC;
  bool unbuffered = true;
  int handle = ::open(hostPath.c_str(), flags | O_DIRECT);
  if (handle < 0 && errno == EINVAL) {
    unbuffered = false;
    handle = ::open(hostPath.c_str(), flags);
  }
  if (handle < 0) throw MountErr(WindowsErrorText(errno));

  struct stat status {};
  int error = 0;
  if (::fstat(handle, &status) != 0) {
    error = errno;
  } else if (S_ISDIR(status.st_mode)) {
    error = EISDIR;
  } else if (::flock(handle, LOCK_EX | LOCK_NB) != 0) {
    error = errno;
  }
  if (error != 0) {
    ::close(handle);
    throw MountErr(WindowsErrorText(error));
  }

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
    ::close(handle_);
    handle_ = -1;
  }
}

int64_t TWinfileContainer::GetSize() {
  struct stat status {};
  if (::fstat(handle_, &status) != 0) throw SeekErr(WindowsErrorText(errno));
  return status.st_size;
}

void TWinfileContainer::ReadBlock(TBlock& block) { Read(block.Buffer(), block.Size()); }

void TWinfileContainer::Read(void* buffer, uint32_t count) {
  if (const int error = ReadFully(handle_, static_cast<uint8_t*>(buffer), count, position_))
    throw ReadErr(WindowsErrorText(error));
  position_ += count;
}

void TWinfileContainer::WriteBlock(const TBlock& block) { Write(block.Buffer(), block.Size()); }

void TWinfileContainer::Write(const void* buffer, uint32_t count) {
  if (const int error = WriteFully(handle_, static_cast<const uint8_t*>(buffer), count, position_))
    throw WriteErr(WindowsErrorText(error));
  position_ += count;
}

void TWinfileContainer::Seek(int64_t offset) {
  if (handle_ < 0) throw SeekErr(WindowsErrorText(EBADF));
  if (offset < 0) throw SeekErr(WindowsErrorText(EINVAL));
  position_ = offset;
}

void TWinfileContainer::ReadBlockAsync(TBlock& block) {
  if (ReadFully(handle_, block.Buffer(), block.Size(), BlockOffset(block)) != 0) block.SetError(beRead);
  completions_.push_back({&block, true});
}

void TWinfileContainer::WriteBlockAsync(TBlock& block) {
  if (WriteFully(handle_, block.Buffer(), block.Size(), BlockOffset(block)) != 0) block.SetError(beWrite);
  completions_.push_back({&block, false});
}

void TWinfileContainer::WaitForIO() {
  std::vector<TCompletion> completions;
  completions.swap(completions_);
  for (const TCompletion& completion : completions) {
    TBlock& block = *completion.block;
    if (completion.read) {
      if (block.Error() == beNone) block.SetFlags(bfValid);
      block.Unpin();
    }
    block.EndIO();
  }
}

}  // namespace EFS
