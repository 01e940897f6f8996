#pragma once
// What one bulk extract keeps across its steps: the host folders to sync once when it ends, the
// files written but still being made durable on the sync threads while the next files are read
// from the safe, and the look-up of each target's name beside the read of its file.
#include "fileman/host_commits.h"
#include "fileman/host_folder_syncs.h"
#include "fileman/host_path_probe.h"

class TBulkExtract {
 public:
  THostFolderSyncs& FolderSyncs() { return folderSyncs_; }
  THostCommits& Commits() { return commits_; }
  THostPathProbe& TargetProbe() { return targetProbe_; }

 private:
  THostFolderSyncs folderSyncs_;
  THostCommits commits_;
  THostPathProbe targetProbe_;
};
