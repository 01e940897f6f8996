#pragma once
// Writing a file on the PC's disk without ever losing the old version: the new data goes to a
// staging file beside the target, is synced, and takes the target's place by a rename only once
// it is complete. A cancel or a failure leave the target exactly as it was, and no partial file.
//
//   TStagedHostFile staged(target, 0666);
//   staged.Write(...);
//   staged.Commit();  // the old target goes only now
//
// A clear copy of a safe's file leaves nothing readable behind: whatever of it is dropped, the
// partial staging file or the old copy that the new one replaces, is shredded before its name goes.
#include <QString>
#include <cstddef>
#include <cstdint>

#include "platform/atomic_replace.h"

enum class TStagedContent { Ordinary, ClearCopy };

class TStagedHostFile {
 public:
  // Creates an empty staging file in the target's folder with the permission bits given (less
  // the umask), never through a link. The target is not touched; it need not exist. Raises
  // TFileMan::Err with the system's reason when the file cannot be created.
  TStagedHostFile(const QString& target, unsigned permissions, TStagedContent content = TStagedContent::Ordinary);
  // Removes the staging file unless it was committed. A clear copy that cannot be shredded stays,
  // to be found with the leftover copies of the temporary folder.
  ~TStagedHostFile();
  TStagedHostFile(const TStagedHostFile&) = delete;
  TStagedHostFile& operator=(const TStagedHostFile&) = delete;

  // Appends the bytes and starts them on their way to the disk, so that Commit's sync finds
  // little left to do; raises TFileMan::Err with the system's reason when the disk refuses them.
  // A file of a chunk or more goes past the system's cache where the file system allows it.
  // May run on another thread than the rest, one call at a time.
  void Write(const uint8_t* data, size_t count);
  // Seconds since 1970; the disk keeps no settable creation time.
  void SetTimes(int64_t access, int64_t modification);
  // Gives the new version the read-only bit of a Windows attribute word.
  void SetAttributes(uint32_t win);
  // Syncs the staging file and renames it over the target (a file or a link is replaced, a
  // folder is not), and syncs the target's folder unless the caller does that for many files at
  // once (the name is then durable only after the caller's sync). Raises TFileMan::Err with the system's reason, or for
  // a clear copy with the shredder's when the old copy cannot be shredded; the target then stays, an old clear copy
  // shredded already when only the rename failed.
  void Commit(Platform::TFolderSync folderSync = Platform::TFolderSync::Now);

 private:
  QString target_;
  TStagedContent content_;
  QString staging_;
  Platform::TAtomicReplace replace_;
};
