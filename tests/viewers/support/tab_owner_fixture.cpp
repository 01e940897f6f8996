/*
 * Creates the tab host's helper windows on demand and tears them down in order.
 */
#include "viewers/support/tab_owner_fixture.h"

#include "fileman/ui/open_outside.h"

namespace ViewerTesting {

// The form goes first, as its contents may still use the lent windows; the safe goes last.
void TabOwnerTest::TearDown() {
  mainForm.reset();
  fileMonitor_.reset();
  tempChoice_.reset();
  ViewerSafeTest::TearDown();
}

TfmTempChoice& TabOwnerTest::TempChoice() {
  if (!tempChoice_) tempChoice_ = std::make_unique<TfmTempChoice>();
  return *tempChoice_;
}

TfmFileMon& TabOwnerTest::FileMonitor() {
  if (!fileMonitor_) fileMonitor_ = std::make_unique<TfmFileMon>();
  return *fileMonitor_;
}

TTemporaryFolders TabOwnerTest::TemporaryFolders() { return {}; }

}  // namespace ViewerTesting
