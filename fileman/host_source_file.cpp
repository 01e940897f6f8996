/*
 * Opens regular files of the disk for reading and answers questions about disk paths by their
 * status. A THostSourceFile does its checks and its opening in the constructor and keeps the
 * outcome, so Error() must be 0 before Read or EngineTimes is called. The status taken at opening
 * later supplies the access and modification times. The free functions work on a path alone and
 * hold nothing open.
 */
#include "fileman/host_source_file.h"

#include <algorithm>
#include <cerrno>

#include "fileman/fileman_errors.h"
#include "fileman/host_file_mapping.h"
#include "fileman/host_names.h"
#include "platform/host_file.h"
#include "platform/system_error_text.h"

namespace {

int KindError(Platform::TFileKind kind) {
  if (kind == Platform::TFileKind::Regular) return 0;
  return kind == Platform::TFileKind::Folder ? EISDIR : EINVAL;
}

// Looked at before it is opened, so that opening a device or a pipe never happens; opening
// without waiting keeps a pipe put in its place meanwhile from blocking, and the open file's own
// status tells what was opened.
int OpenRegularFile(const QString& path, Platform::TFileStatus& status, int& error) {
  // Each step overwrites the same error, and the first non-zero one returns -1, so a handle leaves
  // here only with error at 0. The guard closes the file when a check after the opening fails.
  const std::string name = HostPathBytes(path);
  if ((error = Platform::PathStatus(name, Platform::TLinks::Follow, status))) return -1;
  if ((error = KindError(status.Kind))) return -1;
  TSysHandleRAII handle(Platform::OpenFile(name, Platform::kOpenRead | Platform::kOpenNoWait));
  if (handle.Handle() < 0) {
    error = errno;
    return -1;
  }
  if ((error = Platform::FileStatus(handle.Handle(), status))) return -1;
  if ((error = KindError(status.Kind))) return -1;
  return handle.Release();
}

}  // namespace

// The members are initialised in the order of their declaration, so handle_ must stay last:
// OpenRegularFile fills status_ and error_, and a later default initialiser would set error_ back
// to 0.
THostSourceFile::THostSourceFile(const QString& path) : handle_(OpenRegularFile(path, status_, error_)) {}

void THostSourceFile::StartReading() const {
  if (error_ == 0) Platform::StartReading(handle_.Handle());
}

uint64_t THostSourceFile::Read(uint8_t* buffer, uint64_t capacity) {
  const size_t done = Platform::ReadAvailable(handle_.Handle(), buffer, capacity);
  if (done == Platform::kReadFailed) throw FileManErrors::Err(Platform::FromUtf8(Platform::SystemErrorMessage(errno)));
  return done;
}

void THostSourceFile::EngineTimes(EFS::efs_time_t& creation, EFS::efs_time_t& access,
                                  EFS::efs_time_t& modification) const {
  access = EngineTimeOfHostSeconds(status_.AccessTime);
  modification = EngineTimeOfHostSeconds(status_.ModificationTime);
  const std::optional<int64_t> born = Platform::FileBirthTime(handle_.Handle());
  creation = born ? EngineTimeOfHostSeconds(*born) : modification;
}

// The first look does not follow links, so a link to a folder is never reported as Folder. The
// second look overwrites status with what the link leads to, and only a regular file there counts.
THostItemKind HostItemKind(const QString& path) {
  const std::string name = HostPathBytes(path);
  Platform::TFileStatus status;
  if (Platform::PathStatus(name, Platform::TLinks::Refuse, status) != 0) return THostItemKind::Other;
  if (status.Kind == Platform::TFileKind::Folder) return THostItemKind::Folder;
  if (status.Kind == Platform::TFileKind::Link && Platform::PathStatus(name, Platform::TLinks::Follow, status) != 0)
    return THostItemKind::Other;
  return status.Kind == Platform::TFileKind::Regular ? THostItemKind::File : THostItemKind::Other;
}

bool HostPathExists(const QString& path) {
  Platform::TFileStatus status;
  return Platform::PathStatus(HostPathBytes(path), Platform::TLinks::Refuse, status) == 0;
}

EFS::efs_time_t EngineTimeOfHostSeconds(int64_t seconds) {
  // Times before 1970 become 0.
  if (seconds < 0) return 0;
  // Far beyond the engine's last second, yet small enough not to overflow as a FILETIME.
  seconds = std::min<int64_t>(seconds, int64_t{1} << 40);
  // Counts in steps of 100 ns, ten million to a second. At the cap of 2^40 seconds the product is
  // about 1.1e19, below the 1.8e19 that 64 bits hold.
  const uint64_t intervals = static_cast<uint64_t>(seconds) * 10000000ULL + kFileTimeUnixEpoch;
  FILETIME fileTime;
  fileTime.dwLowDateTime = static_cast<uint32_t>(intervals);
  fileTime.dwHighDateTime = static_cast<uint32_t>(intervals >> 32);
  return FileTimeToUnixTime(fileTime);
}
