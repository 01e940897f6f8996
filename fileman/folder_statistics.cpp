/*
 * Counts in one pass of WalkFolder, which leaves out staging files and the audit log.
 */
#include "fileman/folder_statistics.h"

#include "fileman/folder_walk.h"

void CountFolderContents(TFileMan& fileMan, const QString& folder, TFolderStatistics& statistics) {
  WalkFolder(fileMan, folder, [&statistics](const QString&, const EFS::EFS_FIND_DATA& entry) {
    if ((entry.Attributes & EFS::eaDirectory) != 0) {
      ++statistics.Folders;
    } else {
      ++statistics.Files;
      statistics.TotalSize += entry.Size;
    }
    // True makes the walk enter each folder.
    return true;
  });
}
