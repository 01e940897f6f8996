#include "fileman/staged_safe_file.h"

#include <string>

#include "engine/path.h"

namespace {

constexpr char16_t kStagingPrefix[] = u"$$$staging$$$.";
constexpr uint16_t kAccessReadWrite = 0x7E0;
constexpr uint16_t kReserved = 1;
// A new file takes an inode block, and its folder record may need one more directory block.
constexpr uint64_t kStagingReserveBlocks = 2;

WideString StagingName(uint64_t number) {
  const std::string digits = std::to_string(number);
  return WideString(kStagingPrefix) + WideString(digits.begin(), digits.end());
}

uint64_t BlocksFor(uint64_t bytes, uint64_t blockSize) { return (bytes + blockSize - 1) / blockSize; }

}  // namespace

TNewVersionRoom RoomForNewVersion(EFS::TEFilesystem& filesystem, const WideString& target, uint64_t newSize) {
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
  filesystem.GetSpace(freeBytes, totalBytes);
  const uint64_t blockSize = filesystem.GetBlockSize();
  if (blockSize == 0) return TNewVersionRoom::None;
  const uint64_t freeBlocks = freeBytes / blockSize;
  const uint64_t newBlocks = BlocksFor(newSize, blockSize);
  if (newBlocks + kStagingReserveBlocks <= freeBlocks) return TNewVersionRoom::Beside;
  if (!filesystem.Exists(target) || (filesystem.GetAttributes(target) & EFS::eaDirectory)) {
    return TNewVersionRoom::None;
  }
  uint64_t oldSize = 0;
  filesystem.GetSizeByPath(target, oldSize);
  const uint64_t oldBlocks = BlocksFor(oldSize, blockSize);
  // Written over from its start, the old file's blocks are taken again before new ones.
  // Growing past them may need an extent block.
  if (newBlocks <= oldBlocks || newBlocks - oldBlocks + 1 <= freeBlocks) return TNewVersionRoom::InPlace;
  return TNewVersionRoom::None;
}

TStagedSafeFile::TStagedSafeFile(EFS::TEFilesystem& filesystem, const WideString& target, uint16_t attributes,
                                 TNewVersionRoom room)
    : filesystem_(filesystem), target_(filesystem.ResolvePath(target)), attributes_(attributes) {
  if (room == TNewVersionRoom::InPlace) {
    handle_ = filesystem_.Open(target_, kAccessReadWrite, kReserved, EFS::odOpenExisting, attributes, 0);
    inPlace_ = open_ = true;
    return;
  }
  const WideString folder = EFS::PathDirName(target_);
  // A number no file of the folder has; a user's file of a staging name is never touched.
  for (uint64_t number = 0;; ++number) {
    stagingPath_ = EFS::JoinPath(folder, StagingName(number));
    if (filesystem_.Exists(stagingPath_)) continue;
    handle_ = filesystem_.Open(stagingPath_, kAccessReadWrite, kReserved, EFS::odCreateNew, attributes, 0);
    open_ = true;
    return;
  }
}

TStagedSafeFile::~TStagedSafeFile() {
  if (committed_) return;
  try {
    if (open_) filesystem_.Close(handle_);
  } catch (...) {
  }
  // In place, what is left is neither version: it must not pass for either.
  try {
    filesystem_.Remove(inPlace_ ? target_ : stagingPath_);
  } catch (...) {
  }
}

void TStagedSafeFile::Commit() {
  if (inPlace_) {
    CommitInPlace();
  } else {
    open_ = false;
    filesystem_.Close(handle_);
    filesystem_.RenameReplacing(stagingPath_, target_);
  }
  committed_ = true;
}

void TStagedSafeFile::CommitInPlace() {
  // Cutting the file stamps it with the present time; the times the caller set stay.
  const uint64_t written = filesystem_.Seek(handle_, 0, EFS::skCurrent);
  EFS::efs_time_t creation = 0, access = 0, modification = 0;
  filesystem_.GetTimesByHandle(handle_, &creation, &access, &modification);
  filesystem_.SetSize(handle_, written);
  filesystem_.SetTimes(handle_, creation, access, modification);
  open_ = false;
  filesystem_.Close(handle_);
  filesystem_.SetAttributes(target_, attributes_);
}

bool TStagedSafeFile::IsStagingName(const WideString& name) { return name.starts_with(kStagingPrefix); }
