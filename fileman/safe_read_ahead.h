#pragma once
// The small files an extract takes next, read from the safe while it writes this one out: each
// would otherwise be read only when its turn comes, one wait for the disk after the other. Large
// files are left alone, since their own read reads ahead, and so much is asked for at once as
// the safe's cache keeps without dropping what was read ahead for the next files.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fileman/file_operation.h"

namespace EFS {
class TEFilesystem;
}

class TSafeReadAhead {
 public:
  TSafeReadAhead(const std::vector<TFileOperation>& steps, EFS::TEFilesystem* filesystem)
      : steps_(steps), filesystem_(filesystem) {}

  // Called before the step at index: has the safe start reading the files of the steps after it
  // that were not asked for yet, up to kFilesAhead of them and kBytesAhead in all.
  void Before(size_t index);

  static constexpr size_t kFilesAhead = 16;
  static constexpr uint64_t kLargestFile = 1 << 20;
  static constexpr uint64_t kBytesAhead = 4 << 20;

 private:
  // What is read ahead of the step: its whole file, or nothing.
  static uint64_t Wanted(const TFileOperation& step);

  const std::vector<TFileOperation>& steps_;
  EFS::TEFilesystem* filesystem_;
  size_t asked_ = 0;  // the steps before it have been asked for
};
