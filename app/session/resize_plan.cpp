/*
 * Judges whether a new size fits, then carries out one of two replacements. The careful one builds
 * a second container under a side name and renames it over the old; the other rebuilds the file
 * where it stands.
 */
#include "app/session/resize_plan.h"

#include "app/session/container_file.h"
#include "platform/file_names.h"
#include "platform/sized_file.h"
#include "platform/wide_exception.h"

// With 100 MiB free and a 50 MiB safe, and the other limits out of reach, 90 MiB gives Beside, 120
// MiB gives InPlaceOnly and 160 MiB gives TooLarge.
TResizeRoom CheckResizeRoom(const TDiskRoom& room, uint64_t currentBytes, uint64_t newBytes) {
  if (newBytes < SafeBytesOf(MinimumSafeMegabytes())) return TResizeRoom::TooLarge;
  if (newBytes > room.maxFileBytes || newBytes > EngineMaxContainerBytes()) return TResizeRoom::TooLarge;
  if (newBytes <= room.freeBytes) return TResizeRoom::Beside;
  // The first comparison catches an unsigned sum that wraps round, which would come out smaller
  // than freeBytes.
  if (room.freeBytes + currentBytes >= room.freeBytes && newBytes <= room.freeBytes + currentBytes)
    return TResizeRoom::InPlaceOnly;
  return TResizeRoom::TooLarge;
}

QString ResizedContainerPath(const QString& containerPath) { return containerPath + QStringLiteral(".resized"); }

void PrepareResizedContainer(const QString& containerPath, uint64_t newBytes, const SecureBytes& key) {
  const QString path = ResizedContainerPath(containerPath);
  // One left by an earlier, interrupted resize is of no use.
  Platform::RemoveFile(path.toStdString());
  CreateContainerFile(path, false, newBytes);
  try {
    CreateFileSystem(path, key, true);
  } catch (...) {
    Platform::RemoveFile(path.toStdString());
    throw;
  }
}

void ReplaceWithResizedContainer(const QString& containerPath) {
  const QString path = ResizedContainerPath(containerPath);
  const int error = Platform::ReplaceFile(path.toStdString(), containerPath.toStdString());
  if (error == 0) return;
  Platform::RemoveFile(path.toStdString());
  throw EWideException((containerPath + QStringLiteral("\n") + SystemErrorText(error)).toStdU16String());
}

void RecreateContainerInPlace(const QString& containerPath, uint64_t newBytes, const SecureBytes& key) {
  // Unlike the path beside, no second container stands behind these two steps if one of them
  // fails.
  CreateContainerFile(containerPath, true, newBytes);
  CreateFileSystem(containerPath, key, true);
}
