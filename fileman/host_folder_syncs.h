#pragma once
// The folders on the PC's disk that one bulk extract renamed files into or made folders in, each
// synced once when the operation ends rather than once per file: until then a name it made may
// not survive a power cut, after that every one does. Each file's own bytes are synced before its
// rename, as always.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "fileman/file_operation.h"

class THostFolderSyncs {
 public:
  // Remembers a folder (in the disk's own bytes) with the step that last changed a name in it.
  void Add(const std::string& folder, const TFileOperation& step);
  // Syncs each folder, in the order they were first added, and hands every failure to failed
  // with the errno; the folders are forgotten then.
  void SyncAll(const std::function<void(const TFileOperation& step, int error)>& failed);

  bool Empty() const { return order_.empty(); }

 private:
  std::vector<std::string> order_;
  std::map<std::string, TFileOperation> lastStep_;
};
