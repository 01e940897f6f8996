#include "fileman/staged_safe_file.h"

#include <string>

#include "engine/path.h"

namespace {

constexpr char16_t kStagingPrefix[] = u"$$$staging$$$.";
constexpr uint16_t kAccessReadWrite = 0x7E0;
constexpr uint16_t kReserved = 1;

WideString StagingName(uint64_t number) {
  const std::string digits = std::to_string(number);
  return WideString(kStagingPrefix) + WideString(digits.begin(), digits.end());
}

}  // namespace

TStagedSafeFile::TStagedSafeFile(EFS::TEFilesystem& filesystem, const WideString& target, uint16_t attributes)
    : filesystem_(filesystem), target_(filesystem.ResolvePath(target)) {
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
  try {
    filesystem_.Remove(stagingPath_);
  } catch (...) {
  }
}

void TStagedSafeFile::Commit() {
  open_ = false;
  filesystem_.Close(handle_);
  // The target exists, so its name is valid and its folder is there: once it is removed the
  // rename in the same folder has no reason left to be refused.
  if (filesystem_.Exists(target_)) filesystem_.Remove(target_);
  filesystem_.Rename(stagingPath_, target_);
  committed_ = true;
}

bool TStagedSafeFile::IsStagingName(const WideString& name) { return name.starts_with(kStagingPrefix); }

uint64_t SpaceForNewVersion(EFS::TEFilesystem& filesystem, const WideString& target) {
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
  filesystem.GetSpace(freeBytes, totalBytes);
  if (!filesystem.Exists(target) || (filesystem.GetAttributes(target) & EFS::eaDirectory)) return freeBytes;
  uint64_t oldSize = 0;
  filesystem.GetSizeByPath(target, oldSize);
  return freeBytes + oldSize;
}
