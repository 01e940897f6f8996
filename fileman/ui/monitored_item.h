#pragma once
// One file of the safe handed to an outside program through a clear copy on the disk.
#include <QString>
#include <cstdint>

enum class TMonitoredState : uint8_t {
  Editing = 1,
  Finished = 2,
  Cancelled = 3,
  // The editing ended but its clear copy could not be shredded or deleted: it is still on the
  // disk, so the item keeps the program from closing until a clean-up succeeds.
  NotCleanedUp = 4,
};

struct TMonitoredItem {
  // Full path of the clear copy on the disk.
  QString TemporaryPath;
  // The file's name in the safe.
  QString Name;
  // Absolute safe path of the folder that held the file when it was opened.
  QString Folder;
  TMonitoredState State = TMonitoredState::Editing;
  // Into the icon cache's image lists.
  int32_t IconIndex = -1;
  // Finished or Cancelled: what a NotCleanedUp item becomes once its copy is gone.
  TMonitoredState EndState = TMonitoredState::Cancelled;
};
