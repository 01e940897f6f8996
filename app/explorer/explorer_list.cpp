// The list of the explorer: the file manager's list callbacks, sorting by column, the selection
// and the actions that follow it, Refresh with the space figures, rename in place, view styles.
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QStatusBar>
#include <QTreeView>

#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "app/explorer/item_names.h"
#include "app/explorer/sort_header.h"
#include "engine/path.h"
#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

// Detaches the old file manager, attaches the new one and brings list, address bar and actions in
// line with it. fileMan_ must be set before SetDropTargetRegistered, which reads it.
void TExplorer::SetFileMan(TFileMan* fileMan) {
  FileView->CancelRename();
  // The old manager may live on, and its callbacks would go on changing a list that now shows
  // another one.
  if (fileMan_ && fileMan_ != fileMan) {
    fileMan_->OnListClear = nullptr;
    fileMan_->OnListChanged = nullptr;
    fileMan_->OnRefresh = nullptr;
    fileMan_->OnDirChanged = nullptr;
  }
  fileMan_ = fileMan;
  Model->SetFileMan(fileMan);
  const bool mounted = fileMan && fileMan->Mounted;
  if (fileMan) {
    fileMan->OnListClear = [this](TFileMan*) { FileManListClear(); };
    fileMan->OnListChanged = [this](TFileMan*) { FileManListChanged(); };
    fileMan->OnRefresh = [this](TFileMan*) { acRefreshExecute(); };
    fileMan->OnDirChanged = [this](TFileMan*, const QString& path) { FileManDirChanged(path); };
  }
  SetDropTargetRegistered(mounted);
  acUp->setEnabled(mounted);
  acUnmount->setEnabled(mounted);
  // The figures of the previous safe must not stay: acRefreshExecute fills these panels only for
  // the Admin.
  SetStatusPanels({}, {}, {});
  if (!mounted) {
    UpdateSelectionActions();
    return;
  }
  FileManDirChanged(CurrentFolder());
  // Every mount starts sorted by name, A to Z, whatever the order was before.
  SortColumn = -1;
  ColumnClick(0, true);
  acRefreshExecute();
}

// Asking for registration is not enough: without a mounted safe, drops stay refused whatever the
// caller passes.
void TExplorer::SetDropTargetRegistered(bool registered) {
  Model->SetDropsAccepted(registered && fileMan_ && fileMan_->Mounted);
}

// The editor is closed first, while the row it stands on still exists.
void TExplorer::FileManListClear() {
  FileView->CancelRename();
  Model->Clear();
}

void TExplorer::FileManListChanged() {
  Model->Refill();
  UpdateSelectionActions();
}

// The edit text is set last, because clearing and refilling the combo box changes it too.
void TExplorer::FileManDirChanged(const QString& path) {
  Address.FolderChanged(path);
  cbAddress->clear();
  cbAddress->addItems(Address.Recent());
  cbAddress->setEditText(path);
}

// A new column starts ascending and the same column again flips the order. With fromList the sort
// is passed on to Arrange; without it Arrange is the caller, and calling back would never end.
void TExplorer::ColumnClick(int column, bool fromList) {
  SortAscending = column != SortColumn ? true : !SortAscending;
  SortColumn = column;
  FileView->Header->ShowSortArrow(SortColumn, SortAscending);
  if (fromList) Arrange(column, true);
}

void TExplorer::Arrange(int column, bool fromList) {
  ArrangeAction(column)->setChecked(true);
  // From a menu the choice acts like a click on the header: the same choice again reverses it.
  if (!fromList) ColumnClick(column, false);
  if (!fileMan_) return;
  // Each column has two modes, the even one ascending and the odd one descending: column 1 gives 2
  // or 3.
  fileMan_->SetSortMode(static_cast<uint8_t>(column * 2 + (SortAscending ? 0 : 1)));
}

// Must run after each change of selection or listing. Paste is not in this list because it depends
// on the clipboard, not on the selected rows.
void TExplorer::UpdateSelectionActions() {
  const std::vector<int> selected = FileView->SelectedRows();
  const bool any = !selected.empty();
  for (QAction* action :
       {acCopy, acCut, acSecureView, acOpen, acDelete, acExtract, acRename, acProperties, acInvertSelection}) {
    action->setEnabled(any);
  }
  StatusPanels[0]->setText(
      FillPlaceholders(Translation::Translate("%d items selected"), {QString::number(selected.size())}));
}

// Panel 0 is left alone, as it holds the selection count. Updates are held back so that the three
// texts appear together.
void TExplorer::SetStatusPanels(const QString& used, const QString& free, const QString& capacity) {
  StatusBar->setUpdatesEnabled(false);
  StatusPanels[1]->setText(used);
  StatusPanels[2]->setText(free);
  StatusPanels[3]->setText(capacity);
  StatusBar->setUpdatesEnabled(true);
}

// Re-lists the folder for every access level, but asks for the space figures only for the Admin;
// for others the panels keep their text. Used is derived: 1000 bytes in total with 400 free shows
// 600.
void TExplorer::acRefreshExecute() {
  if (!fileMan_ || !fileMan_->Mounted) return;
  fileMan_->RefreshList();
  if (fileMan_->KeySafe->Level != TAccessLevel::Admin) return;
  uint64_t freeBytes = 0;
  uint64_t totalBytes = 0;
  fileMan_->Filesystem->GetSpace(freeBytes, totalBytes);
  SetStatusPanels(
      FillPlaceholders(Translation::Translate("Used: %s"), {FormatSize(static_cast<int64_t>(totalBytes - freeBytes))}),
      FillPlaceholders(Translation::Translate("Free: %s"), {FormatSize(static_cast<int64_t>(freeBytes))}),
      FillPlaceholders(Translation::Translate("Capacity: %s"), {FormatSize(static_cast<int64_t>(totalBytes))}));
}

void TExplorer::acRenameExecute() {
  const std::vector<int> selected = FileView->SelectedRows();
  if (selected.empty() || !FileView->HasListFocus()) return;
  FileView->StartRename(selected.front());
}

// Takes the name as typed, renames in the engine's current folder, then logs and re-lists.
void TExplorer::FileViewEdited(const QString& oldName, const QString& text) {
  if (!fileMan_ || !fileMan_->Mounted) return;
  QString stripped = text.trimmed();
  stripped.remove(u'\\');
  stripped.remove(u'/');
  // An edit that adds only outer spaces or slashes is no rename: "Notes/" typed over "Notes" ends
  // here without a message.
  if (stripped == oldName) return;
  const std::optional<QString> newName = CleanedRenameText(text);
  if (!newName) {
    WideMessageDlg(Translation::Translate("Invalid File or Folder name!"), DialogType::Information, DialogButton::OK,
                   0);
    return;
  }
  EFS::TEFilesystem& engine = *fileMan_->Filesystem;
  // The rename takes bare names while the log gets full paths. A rename that returns false is
  // neither logged nor re-listed.
  if (!engine.Rename(oldName.toStdU16String(), newName->toStdU16String())) return;
  const WideString folder = engine.GetCurrentDir();
  fileMan_->BeginLogSession();
  fileMan_->AddLogEntry(loRename, EFS::JoinPath(folder, oldName.toStdU16String()),
                        EFS::JoinPath(folder, newName->toStdU16String()));
  fileMan_->FlushLog();
  acRefreshExecute();
}

void TExplorer::SetViewStyle(TViewStyle style) { FileView->SetViewStyle(style); }
