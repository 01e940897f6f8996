/*
 * Translates attribute words and times between the engine's form and the Windows one, and carries
 * the read-only bit to and from the disk's permissions. Both word conversions go through
 * kSharedAttributes, so a pair added there works in both directions.
 */
#include "fileman/host_file_mapping.h"

#include <QFile>
#include <QFileInfo>

#include "engine/efilesystem.h"
#include "platform/host_file.h"

namespace {

// The latest moment the engine's 32-bit times hold for every caller.
constexpr uint64_t kLatestUnixTime = 0x7FFF492F;

// Engine and Windows bits that mean the same.
struct TAttributePair {
  uint16_t efs;
  uint32_t win;
};
constexpr TAttributePair kSharedAttributes[] = {
    {EFS::eaArchive, FILE_ATTRIBUTE_ARCHIVE},
    {EFS::eaHidden, FILE_ATTRIBUTE_HIDDEN},
    {EFS::eaReadOnly, FILE_ATTRIBUTE_READONLY},
    {EFS::eaSystem, FILE_ATTRIBUTE_SYSTEM},
};

// Read-only takes write access from everyone, while the path form of ApplyDiskAttributes gives it
// back to the owner alone: mode 0664 becomes 0444, then 0644.
constexpr QFileDevice::Permissions kWritePermissions =
    QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup | QFileDevice::WriteOther;

}  // namespace

uint16_t WinToEfsAttributes(uint32_t win) {
  uint16_t efs = EFS::eaFile;
  for (const TAttributePair& pair : kSharedAttributes) {
    // For example, 0x21 (read-only and archive) gives eaFile with eaReadOnly and eaArchive.
    if (win & pair.win) efs |= pair.efs;
  }
  return efs;
}

uint32_t EfsToWinAttributes(uint16_t efs) {
  uint32_t win = FILE_ATTRIBUTE_NORMAL;
  for (const TAttributePair& pair : kSharedAttributes) {
    if (efs & pair.efs) win |= pair.win;
  }
  return win;
}

uint32_t ReadDiskAttributes(const QString& path) {
  const QFileInfo info(path);
  // A symbolic link whose target is gone counts as not existing.
  if (!info.exists()) return 0;
  uint32_t win = 0;
  if (!(info.permissions() & QFileDevice::WriteOwner)) win |= FILE_ATTRIBUTE_READONLY;
  if (info.fileName().startsWith(u'.')) win |= FILE_ATTRIBUTE_HIDDEN;
  if (info.isDir()) win |= FILE_ATTRIBUTE_DIRECTORY;
  return win;
}

bool ApplyDiskAttributes(const QString& path, uint32_t win) {
  const QFileDevice::Permissions current = QFileInfo(path).permissions();
  if (win & FILE_ATTRIBUTE_READONLY) return QFile::setPermissions(path, current & ~kWritePermissions);
  // A file its owner can already write keeps its permissions untouched.
  if (current & QFileDevice::WriteOwner) return true;
  return QFile::setPermissions(path, current | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}

int ApplyDiskAttributes(int handle, uint32_t win) {
  return Platform::SetFileWritable(handle, !(win & FILE_ATTRIBUTE_READONLY));
}

int32_t FileTimeToUnixTime(const FILETIME& fileTime) {
  const uint64_t intervals = FileTimeToUint64(fileTime);
  // The subtraction below is unsigned: an earlier time would wrap to a huge value and end up as
  // the latest moment.
  if (intervals < kFileTimeUnixEpoch) return 0;
  // An interval is 100 ns, so 25,000,000 of them past the epoch give 2 seconds, the fraction
  // dropped.
  const uint64_t seconds = (intervals - kFileTimeUnixEpoch) / 10000000;
  return static_cast<int32_t>(seconds > kLatestUnixTime ? kLatestUnixTime : seconds);
}
