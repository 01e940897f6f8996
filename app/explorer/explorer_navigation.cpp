// Moving through the folders of the safe: the address bar, folder rows, Back with its history
// menu, Up, and Unmount, which takes the explorer out of service.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStatusBar>

#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "fileman/fileman.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

bool TExplorer::ChangeFolder(const QString& path) {
  // Shown as every handler shows its errors: the integrity box, or the message in a box.
  return RunHandler([&] { fileMan_->ChangeDir(path); });
}

void TExplorer::cbAddressEnter() {
  if (!fileMan_ || !fileMan_->Mounted || cbAddress->currentText().isEmpty()) return;
  cbAddress->setEditText(TAddressBarLogic::Cleaned(cbAddress->currentText()));
  if (const std::optional<QString> target = TAddressBarLogic::Target(cbAddress->currentText(), true)) {
    ChangeFolder(*target);
  }
}

void TExplorer::cbAddressCloseUp() {
  FileView->CancelRename();
  cbAddress->setEditText(TAddressBarLogic::Cleaned(cbAddress->currentText()));
  const std::optional<QString> target =
      TAddressBarLogic::Target(cbAddress->currentText(), fileMan_ && fileMan_->Mounted);
  if (target) ChangeFolder(*target);
}

void TExplorer::OpenFolderRow(const QString& name) {
  BackHistory.Push(CurrentFolder());
  RebuildBackHistoryMenu();
  ChangeFolder(name);
}

void TExplorer::acBackExecute() {
  const std::optional<QString> last = BackHistory.Last();
  if (!last || !fileMan_ || !fileMan_->Mounted) return;
  FileView->CancelRename();
  BackHistory.RemoveLast();
  // A folder that is gone leaves the history with every other mention of it.
  if (!ChangeFolder(*last)) BackHistory.Forget(*last);
  RebuildBackHistoryMenu();
}

void TExplorer::BackHistoryItemClick(const QString& path) {
  if (!fileMan_ || !fileMan_->Mounted) return;
  const bool changed = ChangeFolder(path);
  BackHistory.RemoveFrom(path);
  if (!changed) BackHistory.Forget(path);
  RebuildBackHistoryMenu();
}

void TExplorer::RebuildBackHistoryMenu() {
  BackHistoryMenu->clear();
  for (const QString& path : BackHistory.Entries()) {
    QAction* item = BackHistoryMenu->addAction(QString(path).replace(u'&', QStringLiteral("&&")));
    item->setData(path);
    ConnectHandler(item, &QAction::triggered, this, [this, path] { BackHistoryItemClick(path); });
  }
  acBack->setEnabled(!BackHistory.IsEmpty());
}

void TExplorer::acUpExecute() {
  if (!fileMan_ || !fileMan_->Mounted) return;
  if (!BackHistory.IsEmpty()) {
    BackHistory.RemoveLast();
    RebuildBackHistoryMenu();
  }
  FileView->CancelRename();
  fileMan_->ChangeDir(QStringLiteral(".."));
}

void TExplorer::acUnmountExecute() {
  SetDropTargetRegistered(false);
  FileView->CancelRename();
  if (fileMan_ && fileMan_->Mounted) {
    // The container is closed whatever the file system reported; each failure is shown.
    RunHandler([&] { fileMan_->CloseLog(); });
    RunHandler([&] { fileMan_->Filesystem->Unmount(); });
    RunHandler([&] {
      if (Host.CloseContainer) Host.CloseContainer();
    });
    fileMan_->Mounted = false;
  }
  acUnmount->setEnabled(false);
  acUp->setEnabled(false);
  SetDropTargetRegistered(false);
  StatusBar->clearMessage();
  SetStatusPanels({}, {}, {});
  Model->Clear();
  UpdateSelectionActions();
}
