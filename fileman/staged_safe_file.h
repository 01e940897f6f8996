#pragma once
// Replacing a file of the safe without ever losing the old version: the new data goes to a
// staging file beside the target and takes the target's place only once it is complete. A
// cancel, a failed write or a full safe therefore leave the target exactly as it was.
//
//   TStagedSafeFile staged(filesystem, target, attributes);
//   ... filesystem.Write(staged.Handle(), ...) ...
//   staged.Commit();  // the old target goes only now
//
// Staging files are named "$$$staging$$$.<n>"; one found after a crash is a complete or partial
// new version that never replaced its target, and can be removed.
#include <cstdint>

#include "engine/efilesystem.h"
#include "platform/wide_string.h"

class TStagedSafeFile {
 public:
  // Creates an empty staging file in the target's folder with the given attribute word (the
  // engine sets eaFile and clears eaDirectory), open for reading and writing. The target is not
  // touched; it need not exist. Engine errors pass unchanged.
  TStagedSafeFile(EFS::TEFilesystem& filesystem, const WideString& target, uint16_t attributes);
  // Closes and removes the staging file unless it was committed; errors are swallowed.
  ~TStagedSafeFile();
  TStagedSafeFile(const TStagedSafeFile&) = delete;
  TStagedSafeFile& operator=(const TStagedSafeFile&) = delete;

  // The engine handle to write the new version through; open until Commit.
  uint64_t Handle() const { return handle_; }
  const WideString& StagingPath() const { return stagingPath_; }

  // Closes the staging file and puts it in the target's place: a target that exists (a file
  // or an empty folder) is removed only now. The renamed file keeps the staging file's times
  // and attributes. Engine errors pass unchanged; the removal of the target is the last step
  // that can be refused (a busy file, a folder with contents), and then the target stays.
  void Commit();

  static bool IsStagingName(const WideString& name);

 private:
  EFS::TEFilesystem& filesystem_;
  WideString target_;
  WideString stagingPath_;
  uint64_t handle_ = 0;
  bool open_ = false;
  bool committed_ = false;
};

// The bytes a new version of target may count on: the free bytes of the file system plus the
// size of the old version when target is a file, which its replacement frees.
uint64_t SpaceForNewVersion(EFS::TEFilesystem& filesystem, const WideString& target);
