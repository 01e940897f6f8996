#pragma once
// The restore wizard: the user picks a backup file and types its passphrase; the wizard mounts
// the file through a file manager of its own, shows its contents in a check-box tree, lets the
// user choose the destination folder in the safe and sums up the plan. After OK its caller
// copies Operations from BackupFileMan's engine with the safe's RestoreItems; freeing the
// wizard unmounts the backup. The backup is only read: nothing is written into it but what its
// mount and unmount write.
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "admin/wizard_frame.h"
#include "engine/block_manager_settings.h"
#include "engine/winfile_container.h"
#include "fileman/file_operation.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFileMan;

class TfmRestore : public TAdminWizard {
  Q_OBJECT

 public:
  explicit TfmRestore(QWidget* owner = nullptr);
  ~TfmRestore() override;

  // The safe's file manager, the destination; not owned.
  void SetFileMan(TFileMan* fileMan);
  // "/" for the root, the folder's full path, the empty text when no folder is selected.
  QString GetDestination() const;
  void Retranslate() override;

  // The timings of the backup's engine, taken at each mount.
  std::optional<EFS::TBlockManagerSettings> BackupEngineSettings;

  std::unique_ptr<TFileMan> BackupFileMan;
  // Sources in the backup, destinations in the safe; built on the last page.
  std::vector<TFileOperation> Operations;
  uint64_t RestoreSize = 0;
  int SecuredCount = 0;

  QWidget* Page1;
  QWidget* Page2;
  QWidget* Page3;
  QWidget* Page4;
  QWidget* Page5;
  QLineEdit* edSource;
  QPushButton* btBrowse;
  QLineEdit* edBackupPass;
  QTreeWidget* FileTree;
  QTreeWidget* DestFileTree;
  QLabel* lbCreationTime;
  QLabel* lbContents;
  QLabel* lbEstimatedSize;
  QLabel* lbLocation;

 protected:
  bool PagesChanging(QWidget* leaving) override;
  void PagesChange() override;

 private:
  void BrowseClick();
  void FileTreeExpanding(QTreeWidgetItem* item);
  void FileTreeChecked(QTreeWidgetItem* item, int column);
  void DestFileTreeExpanding(QTreeWidgetItem* item);
  void EnterSourcePage();
  void MakeSummary();
  void Unmount();

  TFileMan* fileMan_ = nullptr;
  EFS::TWinfileContainer container_;
  QString mountedPath_;
  // The destination Operations were built for: another one builds them again.
  QString operationsDestination_;
};
