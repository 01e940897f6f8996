#pragma once
// What the tab host needs of the main window that hosts it. The main window implements this
// and is the only thing the host knows of it.
struct TFileManRecord;
struct TTemporaryFolders;
class TFileMan;
class TfmFileMon;
class TfmTempChoice;
class TGTForm;

class TViewerTabOwner {
 public:
  virtual ~TViewerTabOwner() = default;

  // The main window: its menu bar is swapped for the active viewer's, its actions are
  // suspended while a viewer tab is active.
  virtual TGTForm& MainForm() = 0;
  virtual TFileMan& FileMan() = 0;
  // Lists the current folder again.
  virtual void RefreshListing() = 0;
  // Open on a folder row: the window goes into the folder, with its history entry.
  virtual void OpenFolderRow(const TFileManRecord& row) = 0;
  // What Open of a file needs: the long-lived temporary-folder choice and file monitor, and
  // the two folders a clear copy may go to.
  virtual TfmTempChoice& TempChoice() = 0;
  virtual TfmFileMon& FileMonitor() = 0;
  virtual TTemporaryFolders TemporaryFolders() = 0;
};
