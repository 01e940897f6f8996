#pragma once
// Replacing a file of the safe: the new data goes to a staging file beside the target and takes
// the target's place only once it is complete, in one transaction of the engine. A cancel, a
// failed write or a full safe therefore leave the target exactly as it was, and a crash leaves
// the old or the new version under the target's name.
//
//   const TNewVersionRoom room = RoomForNewVersion(filesystem, target, size);
//   if (room == TNewVersionRoom::None) ... refuse ...
//   TStagedSafeFile staged(filesystem, target, attributes, room);
//   ... filesystem.Write(staged.Handle(), ...) ...
//   staged.Commit();  // the old target goes only now
//
// Where the safe has no room for both versions but the new one fits in the old one's place,
// the new version is written over the old file itself: the caller's source stays until the new
// version is complete, but a failure or cancel on the way removes the half-overwritten target.
//
// Staging files are named "$$$staging$$$.<n>"; as the target is replaced in the same
// transaction that renames the staging file, one found later is an unfinished new version that
// never replaced anything, and can be removed.
#include <cstdint>

#include "engine/efilesystem.h"
#include "platform/wide_string.h"

enum class TNewVersionRoom {
  None,     // the new version fits nowhere
  Beside,   // both versions fit: the new one is staged
  InPlace,  // only over the old version
};

// Where a new version of newSize bytes fits, counted in the engine's blocks with a reserve for
// the staging file's inode and folder record.
TNewVersionRoom RoomForNewVersion(EFS::TEFilesystem& filesystem, const WideString& target, uint64_t newSize);

class TStagedSafeFile {
 public:
  // Beside: creates an empty staging file in the target's folder with the given attribute word
  // (the engine sets eaFile and clears eaDirectory), open for reading and writing; the target is
  // not touched and need not exist. InPlace: opens the existing target file for writing over
  // it from its start. Engine errors pass unchanged.
  TStagedSafeFile(EFS::TEFilesystem& filesystem, const WideString& target, uint16_t attributes,
                  TNewVersionRoom room = TNewVersionRoom::Beside);
  // Unless committed: closes and removes the staging file, or in place the half-overwritten
  // target; errors are swallowed.
  ~TStagedSafeFile();
  TStagedSafeFile(const TStagedSafeFile&) = delete;
  TStagedSafeFile& operator=(const TStagedSafeFile&) = delete;

  // The engine handle to write the new version through, sequentially; open until Commit.
  uint64_t Handle() const { return handle_; }
  const WideString& StagingPath() const { return stagingPath_; }
  bool InPlace() const { return inPlace_; }

  // Closes the new version and makes it the target. Beside: a target that exists (a file or an
  // empty folder) is replaced by the staging file in one engine transaction; the renamed file
  // keeps the staging file's times and attributes; a busy file or a folder with contents is
  // refused and the target stays. In place: the file is cut to the bytes written, keeping the
  // times set through Handle, and takes the attribute word. Engine errors pass unchanged.
  void Commit();

  static bool IsStagingName(const WideString& name);

 private:
  void CommitInPlace();

  EFS::TEFilesystem& filesystem_;
  WideString target_;
  WideString stagingPath_;
  uint16_t attributes_;
  uint64_t handle_ = 0;
  bool inPlace_ = false;
  bool open_ = false;
  bool committed_ = false;
};
