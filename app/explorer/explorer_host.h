#pragma once
// What the explorer needs of the window that hosts it. Each member may stay empty; the command
// that needs it then does nothing. Every call runs inside one of the explorer's handlers, so an
// exception that leaves it is shown like any handler's.
#include <QString>
#include <functional>

class TFileMan;
struct TFileManRecord;

struct TExplorerHost {
  // Closes the container the unmounted file system lived in.
  std::function<void()> CloseContainer;
  // Closes the main window (its close query asks).
  std::function<void()> Exit;
  // Opens a file row of the folder in a built-in viewer, or with the desktop's program.
  std::function<void(const TFileManRecord& record, const QString& folder)> SecureView;
  std::function<void(const TFileManRecord& record, const QString& folder)> OpenOutside;
  // Shows the search window over the file manager, starting at the folder.
  std::function<void(TFileMan& fileMan, const QString& folder)> ShowFind;
  std::function<void()> ShowFileMonitor;
};
