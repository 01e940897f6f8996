#pragma once
// What one bulk extract keeps across its steps: the host folders to sync once when it ends, and
// the files written but still being made durable on the sync threads, while the next files are
// read from the safe.
#include "fileman/host_commits.h"
#include "fileman/host_folder_syncs.h"

class TBulkExtract {
 public:
  THostFolderSyncs& FolderSyncs() { return folderSyncs_; }
  THostCommits& Commits() { return commits_; }

 private:
  THostFolderSyncs folderSyncs_;
  THostCommits commits_;
};
