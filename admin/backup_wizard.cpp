/*
 * Leads the user through five pages and turns the checked nodes into a step list with an estimated
 * size. PagesChanging holds back a page whose fields are not usable, and PagesChange prepares the
 * page that has just come up: the tree on Page2, the steps and their summary on Page5. Operations
 * serves as a cache between the two: a change of a check box empties it, and the next visit to the
 * last page builds it again. SetFileMan has to be called before Page2 is reached, because the tree
 * and the summary read the safe through that pointer.
 */
#include "admin/backup_wizard.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include "admin/backup_plan.h"
#include "admin/file_tree.h"
#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "keystore/ui/credential_edits.h"
#include "keystore/ui/new_secret.h"
#include "platform/wide_exception.h"
#include "ui/core/help_contexts.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

namespace {

// CompactPath keeps one character below its limit, so the label shows at most 39.
constexpr int kLocationLimit = 40;

QLineEdit* NewSecretEdit(QWidget* page) {
  auto* edit = new QLineEdit(page);
  ShowAsAsterisks(edit);
  return edit;
}

}  // namespace

// Creates the four value labels as children of the page and hands them back through the reference
// parameters. The values are filled in at run time, so they are excluded from translation, while
// the captions are not.
void AddSummaryRows(QVBoxLayout* body, QWidget* page, QLabel*& creationTime, QLabel*& contents, QLabel*& estimatedSize,
                    QLabel*& location) {
  auto* grid = new QGridLayout;
  const auto addRow = [&](int row, const char* caption, QLabel*& value) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0, Qt::AlignTop);
    value = new QLabel(page);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    IgnoreTranslation(value);
    value->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid->addWidget(value, row, 1);
  };
  addRow(0, N_("Creation time:"), creationTime);
  addRow(1, N_("Contents:"), contents);
  addRow(2, N_("Estimated size:"), estimatedSize);
  // The location below its caption, across the page: a full path needs the width.
  grid->addWidget(new QLabel(QString::fromUtf8(N_("Location:")), page), 3, 0, 1, 2);
  location = new QLabel(page);
  location->setWordWrap(true);
  location->setTextInteractionFlags(Qt::TextSelectableByMouse);
  location->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  IgnoreTranslation(location);
  grid->addWidget(location, 4, 0, 1, 2);
  // The value column takes the spare width, so the captions stay as narrow as their text.
  grid->setColumnStretch(1, 1);
  // A long location wraps into the room below it.
  grid->setRowStretch(4, 1);
  body->addLayout(grid, 1);
}

TfmBackup::TfmBackup(QWidget* owner) : TAdminWizard(owner) {
  setObjectName(QStringLiteral("fmBackup"));
  setWindowTitle(N_("Backup Wizard"));
  // AddPage points this at the layout of the page it has just made, so the widgets of a page must
  // be added before the next AddPage call.
  QVBoxLayout* body = nullptr;

  Page1 = AddPage(N_("Welcome to the Backup Wizard"), body);
  body->addWidget(NewWizardText(
      N_("This wizard helps you keep a copy of the files and folders of your safe in a backup file, protected by a "
         "passphrase of its own. Should the safe or the device be lost or damaged, the backup lets you restore your "
         "data.\n\nTo continue, click Next."),
      Page1));
  body->addStretch();

  Page2 = AddPage(N_("What to Backup"), body);
  body->addWidget(NewWizardText(N_("Select the check box next to any folder or file that you want to backup."), Page2));
  FileTree = NewFileTree(Page2, "FileTree");
  FileTree->setSelectionMode(QAbstractItemView::ExtendedSelection);
  body->addWidget(FileTree, 1);

  Page3 = AddPage(N_("Backup Destination"), body);
  body->addWidget(
      NewWizardText(N_("Your files and folders will be stored in the destination file you specify here."), Page3));
  body->addSpacing(8);
  AddBrowseRow(body, Page3, N_("Choose a place to save your backup:"), edDestination, btBrowse);
  body->addSpacing(8);
  edBackupName = new QLineEdit(Page3);
  AddCaptionedWidget(body, N_("Type a name for this backup:"), edBackupName);
  body->addStretch();

  Page4 = AddPage(N_("Backup Safety"), body);
  body->addWidget(NewWizardText(
      N_("Enter the passphrase which will be used to protect your backup from unauthorized access. "), Page4));
  body->addSpacing(8);
  edBackupPass = NewSecretEdit(Page4);
  edConfirmation = NewSecretEdit(Page4);
  AddCaptionedWidget(body, N_("Backup Passphrase:"), edBackupPass);
  AddCaptionedWidget(body, N_("Confirmation:"), edConfirmation);
  body->addStretch();

  Page5 = AddPage(N_("Completing the Backup"), body);
  body->addWidget(
      NewWizardText(N_("Verify the settings you selected and click Finish to start the Backup procedure."), Page5));
  body->addSpacing(8);
  AddSummaryRows(body, Page5, lbCreationTime, lbContents, lbEstimatedSize, lbLocation);

  FinishLayout();
  // Tab goes from the name to the folder's button, as the page reads.
  QWidget::setTabOrder(btBrowse, edBackupName);
  SetHelpContext(kBackupHelpContext);

  // The tree is still empty here. Its later filling and listing happen with its signals blocked,
  // so FileTreeChecked hears of the user's changes and not of the wizard's own.
  ConnectHandler(btBrowse, &QPushButton::clicked, this, &TfmBackup::BrowseClick);
  ConnectHandler(FileTree, &QTreeWidget::itemExpanded, this, &TfmBackup::FileTreeExpanding);
  ConnectHandler(FileTree, &QTreeWidget::itemChanged, this, &TfmBackup::FileTreeChecked);
  // Runs last, when all pages and captions exist.
  TranslateComponent();
}

void TfmBackup::Retranslate() {
  TAdminWizard::Retranslate();
  // The tree is excluded from the form's translation because it shows names from the safe, so its
  // few translatable nodes need this separate call.
  RetranslateTree(FileTree);
}

void TfmBackup::SetFileMan(TFileMan* fileMan) { fileMan_ = fileMan; }

// The folder "/mnt/usb" and the name "data" give "/mnt/usb/data.tvb". The extension is added
// before the join, so an empty name would still give a path; PagesChanging refuses one beforehand.
QString TfmBackup::GetBackupPath() const {
  return CombinePath(edDestination->text(), edBackupName->text() + QString::fromLatin1(kBackupExtension));
}

QString TfmBackup::GetPassphrase() const { return edBackupPass->text(); }

void TfmBackup::BrowseClick() {
  const QString folder = QFileDialog::getExistingDirectory(this, Translation::Translate("Select Backup Destination"),
                                                           edDestination->text(), QFileDialog::ShowDirsOnly);
  // A cancelled dialog returns an empty text, and the folder chosen earlier stays.
  if (!folder.isEmpty()) edDestination->setText(folder);
}

void TfmBackup::FileTreeExpanding(QTreeWidgetItem* item) {
  // Passes on nodes of any kind: ExpandCheckNode itself ignores the root and folders already
  // listed.
  if (auto* node = dynamic_cast<TFileTreeItem*>(item)) ExpandCheckNode(node, *fileMan_);
}

// The steps no longer match the check boxes; an empty list is what makes PagesChange build them
// anew.
void TfmBackup::FileTreeChecked(QTreeWidgetItem*, int) { Operations.clear(); }

// The first failing check decides the message. Emptiness is tested before the general name rule,
// which also rejects an empty name but would explain it with the wrong text.
bool TfmBackup::PagesChanging(QWidget* leaving) {
  if (leaving == Page3) {
    if (edDestination->text().isEmpty()) return Refuse(N_("Please specify the destination Folder for this Backup!"));
    if (edBackupName->text().isEmpty()) return Refuse(N_("Please specify a name for this Backup!"));
    if (!IsValidBackupName(edBackupName->text()))
      return Refuse(N_("The name of the Backup cannot contain the characters / and \\, nor be \"..\"!"));
    // Comes after the other checks, as the full path makes sense only with a folder and a valid
    // name. It tests the name with its extension, which is the file that would be created.
    if (QFileInfo::exists(GetBackupPath()))
      return Refuse(N_("A Backup file with this name already exists in the destination folder!"));
  }
  if (leaving == Page4) {
    if (edBackupPass->text().isEmpty()) return Refuse(N_("The Backup Passphrase cannot be empty!"));
    if (edConfirmation->text() != edBackupPass->text()) return Refuse(N_("Passphrase confirmation has failed!"));
    // The same condition makes WriteBackup raise an error, so the user learns of it here while the
    // passphrase can still be changed.
    if (!IsStorableSecret(edBackupPass->text())) return Refuse(kPassphraseNotStorable);
  }
  return true;
}

void TfmBackup::PagesChange() {
  // Filled on the first visit only, so going back and forth keeps the check boxes and the expanded
  // folders.
  if (ActivePage() == Page2 && FileTree->topLevelItemCount() == 0) {
    try {
      FillCheckTree(FileTree, *fileMan_);
    } catch (const EWideException& error) {
      WideMessageDlg(QString::fromStdU16String(error.Message), DialogType::Information, DialogButton::OK, 0);
    }
  }
  if (ActivePage() == Page5) {
    // Reuses the list while no check box has changed. With nothing chosen the list stays empty and
    // is simply built again at each visit.
    if (Operations.empty()) Operations = BuildTreeSteps(FileTree, *fileMan_, QStringLiteral("/"));
    MakeSummary();
  }
}

void TfmBackup::MakeSummary() {
  lbCreationTime->setText(FormatTime(static_cast<int32_t>(QDateTime::currentSecsSinceEpoch())));
  const bool admin = fileMan_->KeySafe->Level == TAccessLevel::Admin;
  // Below Admin this also takes the Secured steps out of Operations, so the caller later copies
  // the same list that is counted here.
  const TStepSummary summary = SummariseSteps(Operations, admin);
  SecuredCount = summary.Secured;
  // A single step of 10000 bytes gives 14096 + 19931136 = 19945232; WriteBackup then creates the
  // file at 19943424, which is 4869 whole blocks.
  EstimatedSize = summary.Size + BackupOverhead::kTotal;
  lbContents->setText(FillPlaceholders(
      Translation::Translate("%d Folders, %d Files, %d Secured"),
      {QString::number(summary.Folders), QString::number(summary.Files), QString::number(summary.Secured)}));
  // Shows the folder without the file name; the tooltip has it in full.
  lbLocation->setText(CompactPath(edDestination->text(), kLocationLimit));
  lbLocation->setToolTip(edDestination->text());
  lbEstimatedSize->setText(FormatSize(static_cast<int64_t>(EstimatedSize)));
  // Secured counts the removed steps as well, which is how the user can be told of them after they
  // have left the list.
  if (summary.Secured > 0 && !admin) {
    WideMessageDlg(Translation::Translate("Secured Files can be exported only while operating at the Admin "
                                          "level!\nSecured Files will not be included in this backup file."),
                   DialogType::Information, DialogButton::OK, 0);
  }
}
