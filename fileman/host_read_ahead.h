#pragma once
// The small files an upload takes next, read from the disk while it copies this one: each would
// otherwise be read only when its turn comes, one wait for the disk after the other. Large files
// are left alone, since the copy reads them ahead itself and would find the cache filled for
// nothing.
#include <cstddef>
#include <vector>

#include "fileman/file_operation.h"

class THostReadAhead {
 public:
  explicit THostReadAhead(const std::vector<TFileOperation>& steps) : steps_(steps) {}

  // Called before the step at index: has the disk start reading the sources of the steps after
  // it that were not asked for yet, up to kFilesAhead of them.
  void Before(size_t index);

  static constexpr size_t kFilesAhead = 16;

 private:
  const std::vector<TFileOperation>& steps_;
  size_t asked_ = 0;  // the steps before it have been asked for
};
