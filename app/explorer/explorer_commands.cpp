// The commands on the selected rows and the current folder: Open and Secure View (folders are
// entered here, files handed to the host's viewers), New Folder, Delete, Extract, Find and
// Properties.
#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>

#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "app/explorer/item_names.h"
#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/ui/properties.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

QStringList TExplorer::SelectedPaths() const {
  QStringList paths;
  for (const int row : FileView->SelectedRows()) paths.append(Model->FullPath(row));
  return paths;
}

void TExplorer::acOpenExecute() {
  const std::vector<int> selected = FileView->SelectedRows();
  if (selected.empty() || !fileMan_ || !fileMan_->Mounted) return;
  // The row the keyboard or the mouse is on, when it is selected; else the first selected.
  const QModelIndex current = FileView->Selection->currentIndex();
  const int row =
      current.isValid() && FileView->Selection->isRowSelected(current.row()) ? current.row() : selected.front();
  const TFileManRecord record = Model->Record(row);
  if (record.IsFolder()) {
    OpenFolderRow(record.Name);
  } else if (Host.OpenOutside) {
    Host.OpenOutside(record, CurrentFolder());
  }
}

void TExplorer::acSecureViewExecute() {
  const std::vector<int> selected = FileView->SelectedRows();
  if (selected.empty() || !fileMan_ || !fileMan_->Mounted) return;
  const TFileManRecord record = Model->Record(selected.front());
  if (record.IsFolder() || !Host.SecureView) return;
  Host.SecureView(record, CurrentFolder());
}

void TExplorer::acNewFolderExecute() {
  if (!fileMan_ || !fileMan_->Mounted || !AskFolderName) return;
  const std::optional<QString> typed = AskFolderName();
  if (!typed) return;
  const std::optional<QString> name = CleanedFolderName(*typed);
  if (!name) {
    WideMessageDlg(Translation::Translate("Invalid Folder Name!"), DialogType::Information, DialogButton::OK, 0);
    return;
  }
  fileMan_->CreateFolder(*name);
  acRefreshExecute();
}

void TExplorer::acDeleteExecute() {
  if (FileView->SelectedRows().empty() || !fileMan_ || !fileMan_->Mounted) return;
  FileView->CancelRename();
  fileMan_->DeleteSelected(SelectedPaths());
  acRefreshExecute();
}

void TExplorer::acExtractExecute() {
  if (FileView->SelectedRows().empty() || !fileMan_ || !fileMan_->Mounted || !PickExtractFolder) return;
  const QString folder = PickExtractFolder();
  if (folder.isEmpty()) return;
  fileMan_->ExtractItems(SelectedPaths(), folder);
}

void TExplorer::acFindExecute() {
  if (!fileMan_ || !fileMan_->Mounted || !Host.ShowFind) return;
  Host.ShowFind(*fileMan_, CurrentFolder());
}

void TExplorer::acPropertiesExecute() {
  const std::vector<int> selected = FileView->SelectedRows();
  if (selected.empty() || !fileMan_ || !fileMan_->Mounted) return;
  const size_t row = static_cast<size_t>(selected.front());
  const TFileManRecord record = Model->Record(static_cast<int>(row));
  const QString folder = CurrentFolder();
  TfmProperties dialog(this);
  dialog.ShowItem(*fileMan_, record, folder);
  if (dialog.exec() != QDialog::Accepted) return;
  uint16_t attributes = dialog.AttributesFromChecks(record.Attributes);
  // The level may have changed while the dialog was open; only the Admin sets the mark, and
  // never on a folder.
  if (fileMan_->KeySafe->Level != TAccessLevel::Admin || record.IsFolder()) {
    attributes = static_cast<uint16_t>((attributes & ~EFS::eaSecured) | (record.Attributes & EFS::eaSecured));
  }
  if (attributes == record.Attributes || !fileMan_->Mounted) return;
  const QString path = QString::fromStdU16String(EFS::JoinPath(folder.toStdU16String(), record.Name.toStdU16String()));
  fileMan_->Filesystem->SetAttributes(path.toStdU16String(), attributes);
  // The listing may have been redone meanwhile: the row is found again by name.
  for (TFileManRecord& item : fileMan_->Items) {
    if (item.Name == record.Name) item.Attributes = attributes;
  }
}
