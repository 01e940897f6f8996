#include "fileman/staged_host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "fileman/fileman_errors.h"
#include "fileman/host_file_mapping.h"
#include "fileman/shredder.h"
#include "platform/clock.h"
#include "platform/host_file.h"
#include "platform/raii.h"
#include "platform/system_error_text.h"

namespace {

[[noreturn]] void RaiseSystemError(int error) {
  throw FileManErrors::Err(Platform::FromUtf8(Platform::SystemErrorMessage(error)));
}

bool IsRegularFile(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// Some file systems cannot sync a folder at all (EINVAL); the rename stands there as it is.
void SyncFolder(const QString& folder) {
  TSysHandleRAII handle(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.Handle() >= 0 && ::fsync(handle.Handle()) != 0 && errno != EINVAL) RaiseSystemError(errno);
}

}  // namespace

TStagedHostFile::TStagedHostFile(const QString& target, mode_t permissions, TStagedContent content)
    : target_(target), content_(content) {
  // A short name of its own, so that a target name of the longest length still leaves room.
  const QString folder = QFileInfo(target).path();
  for (uint32_t attempt = 0;; ++attempt) {
    staging_ = folder + QStringLiteral("/.kelvane-staging-%1-%2").arg(::getpid()).arg(Platform::TickCount() + attempt);
    handle_ = ::open(QFile::encodeName(staging_).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                     permissions);
    if (handle_ >= 0) return;
    if (errno != EEXIST) RaiseSystemError(errno);
  }
}

TStagedHostFile::~TStagedHostFile() {
  if (handle_ >= 0) ::close(handle_);
  if (staging_.isEmpty()) return;
  if (content_ == TStagedContent::ClearCopy) {
    try {
      TShredder().Shred(staging_);
    } catch (...) {
      return;  // kept while its data can still be read
    }
  }
  ::unlink(QFile::encodeName(staging_).constData());
}

void TStagedHostFile::Write(const uint8_t* data, size_t count) {
  if (const int error = Platform::WriteFully(handle_, data, count, written_)) RaiseSystemError(error);
  written_ += static_cast<int64_t>(count);
}

void TStagedHostFile::SetTimes(int64_t access, int64_t modification) {
  const timespec times[2] = {{access, 0}, {modification, 0}};
  if (::futimens(handle_, times) != 0) RaiseSystemError(errno);
}

void TStagedHostFile::SetAttributes(uint32_t win) {
  if (!ApplyDiskAttributes(staging_, win)) RaiseSystemError(EPERM);
}

void TStagedHostFile::Commit() {
  if (::fsync(handle_) != 0) RaiseSystemError(errno);
  const int closing = handle_;
  handle_ = -1;
  if (::close(closing) != 0) RaiseSystemError(errno);
  // The old copy's data would outlive its name; the new copy is complete by now.
  if (content_ == TStagedContent::ClearCopy && IsRegularFile(target_)) {
    try {
      TShredder().Shred(target_);
    } catch (const TShredder::Err& error) {
      throw FileManErrors::Err(error.Message);
    }
  }
  if (::rename(QFile::encodeName(staging_).constData(), QFile::encodeName(target_).constData()) != 0) {
    RaiseSystemError(errno);
  }
  staging_.clear();
  SyncFolder(QFileInfo(target_).path());
}
