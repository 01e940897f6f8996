#pragma once
// The backup wizard: the user checks files and folders of the safe, chooses the folder and the
// name of the backup file and gives its passphrase twice; the last page sums up the plan. The
// wizard writes nothing: after OK its caller reads Operations, EstimatedSize, GetBackupPath and
// GetPassphrase and makes the backup (WriteBackup).
#include <cstdint>
#include <vector>

#include "admin/wizard_frame.h"
#include "fileman/file_operation.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TFileMan;

class TfmBackup : public TAdminWizard {
  Q_OBJECT

 public:
  explicit TfmBackup(QWidget* owner = nullptr);

  // The safe's file manager; not owned.
  void SetFileMan(TFileMan* fileMan);
  QString GetBackupPath() const;
  QString GetPassphrase() const;
  void Retranslate() override;

  // Built on the last page, emptied by every change of a check box.
  std::vector<TFileOperation> Operations;
  uint64_t EstimatedSize = 0;
  int SecuredCount = 0;

  QWidget* Page1;
  QWidget* Page2;
  QWidget* Page3;
  QWidget* Page4;
  QWidget* Page5;
  QTreeWidget* FileTree;
  QLineEdit* edDestination;
  QPushButton* btBrowse;
  QLineEdit* edBackupName;
  QLineEdit* edBackupPass;
  QLineEdit* edConfirmation;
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
  void MakeSummary();

  TFileMan* fileMan_ = nullptr;
};

// The summary's rows: a caption and its value label.
void AddSummaryRows(QVBoxLayout* body, QWidget* page, QLabel*& creationTime, QLabel*& contents, QLabel*& estimatedSize,
                    QLabel*& location);
