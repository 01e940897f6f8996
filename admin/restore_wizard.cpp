/*
 * Builds the five pages of the restore wizard and drives them from the two hooks of TAdminWizard:
 * PagesChanging holds a page whose input is missing, PagesChange prepares the page just entered.
 * Entering the third page mounts the chosen backup and fills its check-box tree, entering the
 * fourth lists the folders of the safe, and entering the fifth turns the checks into Operations
 * and sums them up. BackupFileMan reads the backup, while fileMan_ is borrowed and has to be set
 * through SetFileMan before the fourth page is reached. Operations also serves as a cache, emptied
 * when the checks or the mounted backup change.
 */
#include "admin/restore_wizard.h"

#include <QDateTime>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

#include "admin/backup_file.h"
#include "admin/backup_plan.h"
#include "admin/backup_wizard.h"
#include "admin/file_tree.h"
#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "keystore/ui/credential_edits.h"
#include "ui/core/help_contexts.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

TfmRestore::TfmRestore(QWidget* owner) : TAdminWizard(owner), BackupFileMan(std::make_unique<TFileMan>()) {
  setObjectName(QStringLiteral("fmRestore"));
  setWindowTitle(N_("Restore Wizard"));
  QVBoxLayout* body = nullptr;

  Page1 = AddPage(N_("Welcome to the Restore Wizard"), body);
  body->addWidget(NewWizardText(
      N_("This wizard helps you bring back files and folders that you saved earlier in a backup file. You choose "
         "the backup file, what to restore from it and the folder of the safe to restore it to.\n\nTo continue, "
         "click Next."),
      Page1));
  body->addStretch();

  Page2 = AddPage(N_("Backup Source"), body);
  body->addWidget(
      NewWizardText(N_("Your files and folders will be restored from the backup file you specify here."), Page2));
  body->addSpacing(8);
  AddBrowseRow(body, Page2, N_("Choose the backup file to restore:"), edSource, btBrowse);
  body->addSpacing(8);
  edBackupPass = new QLineEdit(Page2);
  ShowAsAsterisks(edBackupPass);
  AddCaptionedWidget(body, N_("Type the passphrase for this backup file:"), edBackupPass);
  body->addStretch();

  Page3 = AddPage(N_("What to Restore"), body);
  body->addWidget(
      NewWizardText(N_("Select the check box next to any folder or file that you want to restore."), Page3));
  FileTree = NewFileTree(Page3, "FileTree");
  FileTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  body->addWidget(FileTree, 1);

  Page4 = AddPage(N_("Where to Restore"), body);
  body->addWidget(NewWizardText(N_("The data will be restored to the folder you specify here."), Page4));
  DestFileTree = NewFileTree(Page4, "DestFileTree");
  DestFileTree->setSelectionMode(QAbstractItemView::SingleSelection);
  body->addWidget(DestFileTree, 1);

  Page5 = AddPage(N_("Completing the Restore"), body);
  body->addWidget(
      NewWizardText(N_("Verify the settings you selected and click Finish to start the Restore process."), Page5));
  body->addSpacing(8);
  AddSummaryRows(body, Page5, lbCreationTime, lbContents, lbEstimatedSize, lbLocation);

  FinishLayout();
  QWidget::setTabOrder(btBrowse, edBackupPass);
  SetHelpContext(kRestoreHelpContext);

  ConnectHandler(btBrowse, &QPushButton::clicked, this, &TfmRestore::BrowseClick);
  ConnectHandler(FileTree, &QTreeWidget::itemExpanded, this, &TfmRestore::FileTreeExpanding);
  ConnectHandler(FileTree, &QTreeWidget::itemChanged, this, &TfmRestore::FileTreeChecked);
  ConnectHandler(DestFileTree, &QTreeWidget::itemExpanded, this, &TfmRestore::DestFileTreeExpanding);
  TranslateComponent();
}

// Runs while BackupFileMan and container_ are still alive, since members are destroyed only after
// this body. An exception leaving a destructor would end the program, so it stops here.
TfmRestore::~TfmRestore() {
  try {
    Unmount();
  } catch (...) {
    // The backup is only read; an unmount that fails loses nothing of it.
  }
}

void TfmRestore::Retranslate() {
  TAdminWizard::Retranslate();
  RetranslateTree(FileTree);
  RetranslateTree(DestFileTree);
}

void TfmRestore::SetFileMan(TFileMan* fileMan) { fileMan_ = fileMan; }

QString TfmRestore::GetDestination() const { return NodeDestination(DestFileTree->currentItem()); }

void TfmRestore::BrowseClick() {
  const QString file = QFileDialog::getOpenFileName(this, Translation::Translate("Select the Backup file"),
                                                    edSource->text(), QStringLiteral("Tarvix Backup File (*.tvb)"));
  // A cancelled dialog returns an empty path; the file chosen before then stays.
  if (!file.isEmpty()) edSource->setText(file);
}

void TfmRestore::FileTreeExpanding(QTreeWidgetItem* item) {
  if (auto* node = dynamic_cast<TFileTreeItem*>(item)) ExpandCheckNode(node, *BackupFileMan);
}

// Qt emits itemChanged for changes of an item's data in general, not for checks alone. Emptying
// the plan once too often costs no more than building it again on the last page.
void TfmRestore::FileTreeChecked(QTreeWidgetItem*, int) { Operations.clear(); }

void TfmRestore::DestFileTreeExpanding(QTreeWidgetItem* item) {
  if (auto* node = dynamic_cast<TFileTreeItem*>(item)) ExpandFolderNode(node, *fileMan_);
}

// Asked for Back as well as Next, so the second page is held in both directions until it has a
// path and a passphrase.
bool TfmRestore::PagesChanging(QWidget* leaving) {
  if (leaving == Page2) {
    if (edSource->text().isEmpty()) return Refuse(N_("Please specify the Backup File to restore from!"));
    if (edBackupPass->text().isEmpty()) return Refuse(N_("Please specify the Backup Passphrase!"));
  }
  // The root counts as a choice: its destination is "/", not the empty text.
  if (leaving == Page4 && GetDestination().isEmpty()) {
    return Refuse(N_("Please specify the the destination Folder!"));
  }
  return true;
}

void TfmRestore::PagesChange() {
  if (ActivePage() == Page3) EnterSourcePage();
  if (ActivePage() == Page4) {
    FillFolderTree(DestFileTree, *fileMan_);
    // The top-level item is used without a check, so FillFolderTree has to leave at least one.
    // Expanding it fires itemExpanded, and DestFileTreeExpanding then loads the first level of
    // folders.
    DestFileTree->topLevelItem(0)->setExpanded(true);
  }
  if (ActivePage() == Page5) {
    const QString destination = GetDestination();
    // Going Back and then Next with the destination still "/Docs" keeps the plan; choosing "/Work"
    // builds it again, because the steps hold destination paths. An empty plan also means "not
    // built", so with nothing checked it is built at each entry.
    if (Operations.empty() || destination != operationsDestination_) {
      Operations = BuildTreeSteps(FileTree, *BackupFileMan, destination);
      operationsDestination_ = destination;
    }
    MakeSummary();
  }
}

// Also reached by Back from the destination page. A backup mounted from the same path is then
// kept, and with it the tree and the user's checks; another path unmounts the old backup first.
void TfmRestore::EnterSourcePage() {
  if (BackupFileMan->Mounted && edSource->text() != mountedPath_) Unmount();
  if (BackupFileMan->Mounted) return;
  mountedPath_ = edSource->text();
  // The timings have to reach the engine ahead of the mount; with none given, the engine's own
  // stay as they are.
  if (BackupEngineSettings) BackupFileMan->Filesystem->SetBlockManagerSettings(*BackupEngineSettings);
  QString message;
  if (!MountBackup(*BackupFileMan, container_, mountedPath_, edBackupPass->text(), message)) {
    // After a failed mount no path may count as mounted. The wizard closes as if cancelled, so its
    // caller gets no plan to carry out.
    mountedPath_.clear();
    WideMessageDlg(message, DialogType::Information, DialogButton::OK, 0);
    reject();
    return;
  }
  // A mount can succeed and still leave a message; it is shown and the wizard goes on.
  if (!message.isEmpty()) WideMessageDlg(message, DialogType::Information, DialogButton::OK, 0);
  // Steps built from an earlier backup would name sources that this one need not hold.
  Operations.clear();
  FillCheckTree(FileTree, *BackupFileMan);
}

// Does nothing without a mounted backup, so the destructor can call it in any state. The path is
// cleared first and is gone even if UnmountBackup throws.
void TfmRestore::Unmount() {
  if (!BackupFileMan->Mounted) return;
  mountedPath_.clear();
  UnmountBackup(*BackupFileMan, container_);
}

// Runs at each entry to the last page, also when the plan was kept, so the box about secured files
// can appear again. RestoreSize and SecuredCount are left in public fields for the caller to read
// after the wizard closes.
void TfmRestore::MakeSummary() {
  lbCreationTime->setText(FormatTime(static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())));
  // The access level of the safe that receives the files decides, not that of the backup.
  const bool admin = fileMan_->KeySafe->Level == TAccessLevel::Admin;
  const TStepSummary summary = SummariseSteps(Operations, admin);
  SecuredCount = summary.Secured;
  RestoreSize = summary.Size;
  lbContents->setText(FillPlaceholders(
      Translation::Translate("%d Folders, %d Files, %d Secured"),
      {QString::number(summary.Folders), QString::number(summary.Files), QString::number(summary.Secured)}));
  lbLocation->setText(GetDestination());
  lbEstimatedSize->setText(FormatSize(static_cast<int64_t>(RestoreSize)));
  if (summary.Secured > 0 && !admin) {
    WideMessageDlg(Translation::Translate(
                       "Secured Files can be restored only by operating at the Admin level and will be ignored!"),
                   DialogType::Information, DialogButton::OK, 0);
  }
}
