#pragma once
// A file on the PC's disk opened for reading its bytes into the safe. Only a regular file is
// opened: a folder, a pipe or a device is never read (a pipe could block, a device never end).
#include <QString>
#include <cstdint>

#include "engine/efilesystem.h"
#include "platform/file_status.h"
#include "platform/raii.h"

class THostSourceFile {
 public:
  // Error() tells the outcome: 0 for an open regular file, EISDIR for a folder, EINVAL for
  // anything else that is not a regular file, otherwise the system's reason.
  explicit THostSourceFile(const QString& path);

  int Error() const { return error_; }
  uint64_t Size() const { return static_cast<uint64_t>(status_.Size); }
  // Bytes read into the buffer, 0 at the end of the file. Raises TFileMan::Err with the
  // system's reason when the disk fails the read.
  uint64_t Read(uint8_t* buffer, uint64_t capacity);
  // Has the disk start reading the whole file into the system's cache, for a read to come.
  void StartReading() const;
  // The file's times as the engine keeps them. The creation time comes from the file system
  // where it records one, otherwise the modification time stands in for it.
  void EngineTimes(EFS::efs_time_t& creation, EFS::efs_time_t& access, EFS::efs_time_t& modification) const;

 private:
  Platform::TFileStatus status_;
  int error_ = 0;
  TSysHandleRAII handle_;
};

// What a disk item is to an upload: a folder to walk (never one reached through a link), a
// file to read (a regular file, also behind a link), or something left alone.
enum class THostItemKind { Folder, File, Other };
THostItemKind HostItemKind(const QString& path);

// Whether anything, a link to nowhere too, has this path on the disk.
bool HostPathExists(const QString& path);

// A time of the disk in the engine's 32-bit seconds, with the bounds FileTimeToUnixTime keeps.
EFS::efs_time_t EngineTimeOfHostSeconds(int64_t seconds);
