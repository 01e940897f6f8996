#pragma once
// The viewer safe with the test standing in for the main window around a tab host: the host
// lends its menus to the test's form, asks the safe's file manager, counts the listings it asks
// for and notes the folders it sends back.
#include <QStringList>
#include <memory>

#include "fileman/ui/file_monitor.h"
#include "fileman/ui/temp_choice.h"
#include "ui/gt_form.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/tabs/viewer_tab_owner.h"

namespace ViewerTesting {

class TabOwnerTest : public ViewerSafeTest, public TViewerTabOwner {
 protected:
  // Closes the form, its host and its viewers while the safe is still mounted.
  void TearDown() override;

  TGTForm& MainForm() override { return *mainForm; }
  TFileMan& FileMan() override { return *fileMan; }
  void RefreshListing() override { ++refreshes; }
  void OpenFolderRow(const TFileManRecord& row) override { openedFolders << row.Name; }
  // Made on first use: only the Open command needs them.
  TfmTempChoice& TempChoice() override;
  TfmFileMon& FileMonitor() override;
  TTemporaryFolders TemporaryFolders() override;

  // The form the host is placed in; the test makes it.
  std::unique_ptr<TGTForm> mainForm;
  int refreshes = 0;
  QStringList openedFolders;

 private:
  std::unique_ptr<TfmTempChoice> tempChoice_;
  std::unique_ptr<TfmFileMon> fileMonitor_;
};

}  // namespace ViewerTesting
