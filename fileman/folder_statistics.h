#pragma once
// What a folder of the safe holds, as its properties show it.
#include <QString>
#include <cstdint>

class TFileMan;

struct TFolderStatistics {
  int Folders = 0;
  int Files = 0;
  // Bytes of all files counted.
  uint64_t TotalSize = 0;
};

// Adds every folder, file and file byte below the folder, at any depth. An engine error ends
// the count and reaches the caller; what was counted until then stays in statistics.
void CountFolderContents(TFileMan& fileMan, const QString& folder, TFolderStatistics& statistics);
