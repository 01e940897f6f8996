#pragma once
// What the viewer tabs get of the main window: the window itself for its menu and shortcuts,
// its file manager, the explorer's listing and folder change, and the windows and folders of
// the Open command. A separate object, as the main window's own members carry the same names.
#include "viewers/tabs/viewer_tab_owner.h"

class TfmMain;

class TMainTabOwner : public TViewerTabOwner {
 public:
  explicit TMainTabOwner(TfmMain& main) : main_(main) {}

  TGTForm& MainForm() override;
  TFileMan& FileMan() override;
  void RefreshListing() override;
  void OpenFolderRow(const TFileManRecord& row) override;
  TfmTempChoice& TempChoice() override;
  TfmFileMon& FileMonitor() override;
  TTemporaryFolders TemporaryFolders() override;

 private:
  TfmMain& main_;
};
