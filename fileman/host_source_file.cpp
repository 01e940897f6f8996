#include "fileman/host_source_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <algorithm>
#include <cerrno>

#include "fileman/fileman_errors.h"
#include "fileman/host_file_mapping.h"
#include "platform/host_file.h"
#include "platform/system_error_text.h"

namespace {

int KindError(mode_t mode) {
  if (S_ISREG(mode)) return 0;
  return S_ISDIR(mode) ? EISDIR : EINVAL;
}

// Looked at before it is opened, so that opening a device or a pipe never happens; O_NONBLOCK
// keeps a pipe put in its place meanwhile from blocking, and fstat sees what was opened.
int OpenRegularFile(const QString& path, struct stat& status, int& error) {
  const QByteArray name = QFile::encodeName(path);
  if (::stat(name.constData(), &status) != 0) {
    error = errno;
    return -1;
  }
  if ((error = KindError(status.st_mode))) return -1;
  TSysHandleRAII handle(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (handle.Handle() < 0 || ::fstat(handle.Handle(), &status) != 0) {
    error = errno;
    return -1;
  }
  if ((error = KindError(status.st_mode))) return -1;
  return handle.Release();
}

}  // namespace

THostSourceFile::THostSourceFile(const QString& path) : handle_(OpenRegularFile(path, status_, error_)) {}

uint64_t THostSourceFile::Read(uint8_t* buffer, uint64_t capacity) {
  for (;;) {
    const ssize_t done = ::read(handle_.Handle(), buffer, capacity);
    if (done >= 0) return static_cast<uint64_t>(done);
    if (errno != EINTR) throw FileManErrors::Err(Platform::FromUtf8(Platform::SystemErrorMessage(errno)));
  }
}

void THostSourceFile::EngineTimes(EFS::efs_time_t& creation, EFS::efs_time_t& access,
                                  EFS::efs_time_t& modification) const {
  access = EngineTimeOfHostSeconds(status_.st_atim.tv_sec);
  modification = EngineTimeOfHostSeconds(status_.st_mtim.tv_sec);
  const std::optional<int64_t> born = Platform::FileBirthTime(handle_.Handle());
  creation = born ? EngineTimeOfHostSeconds(*born) : modification;
}

THostItemKind HostItemKind(const QString& path) {
  const QByteArray name = QFile::encodeName(path);
  struct stat status {};
  if (::lstat(name.constData(), &status) != 0) return THostItemKind::Other;
  if (S_ISDIR(status.st_mode)) return THostItemKind::Folder;
  if (S_ISLNK(status.st_mode) && ::stat(name.constData(), &status) != 0) return THostItemKind::Other;
  return S_ISREG(status.st_mode) ? THostItemKind::File : THostItemKind::Other;
}

bool HostPathExists(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0;
}

EFS::efs_time_t EngineTimeOfHostSeconds(int64_t seconds) {
  if (seconds < 0) return 0;
  // Far beyond the engine's last second, yet small enough not to overflow as a FILETIME.
  seconds = std::min<int64_t>(seconds, int64_t{1} << 40);
  const uint64_t intervals = static_cast<uint64_t>(seconds) * 10000000ULL + kFileTimeUnixEpoch;
  FILETIME fileTime;
  fileTime.dwLowDateTime = static_cast<uint32_t>(intervals);
  fileTime.dwHighDateTime = static_cast<uint32_t>(intervals >> 32);
  return FileTimeToUnixTime(fileTime);
}
