// The internal clipboard of safe paths (Copy, Cut, Paste), the desktop's file lists on the
// system clipboard, files dropped onto the list and files dragged out of it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <algorithm>

#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "engine/efs_handle_raii.h"
#include "fileman/fileman.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

namespace {

// A larger file is read in pieces of this size: 10 MiB takes reads of 4, 4 and 2 MiB.
constexpr uint64_t kDragReadChunk = 4 * 1024 * 1024;

// The desktop's files on the system clipboard, if any.
QStringList ClipboardFiles() { return LocalFilesOf(QApplication::clipboard()->mimeData()); }

}  // namespace

void TExplorer::ClearCutMarks() { Model->SetCutPaths({}); }

// Copy keeps only the full paths, taken now because the selection and the folder may differ by the
// time of the paste. Nothing is read until then. It also replaces an earlier cut, so the grey
// marks go.
void TExplorer::acCopyExecute() {
  if (FileView->SelectedRows().empty() || !FileView->HasListFocus() || !fileMan_ || !fileMan_->Mounted) return;
  PathClipboard = SelectedPaths();
  ClearCutMarks();
  PathClipboardMode = 1;
  acPaste->setEnabled(!PathClipboard.isEmpty());
}

// Cut moves nothing yet: the rows turn grey and the files stay where they are until Paste.
void TExplorer::acCutExecute() {
  if (FileView->SelectedRows().empty() || !fileMan_ || !fileMan_->Mounted) return;
  PathClipboard = SelectedPaths();
  Model->SetCutPaths(QSet<QString>(PathClipboard.begin(), PathClipboard.end()));
  PathClipboardMode = 2;
  acPaste->setEnabled(!PathClipboard.isEmpty());
}

// Paste has two sources. Paths held by Copy or Cut win; the desktop's files are uploaded only when
// there are none.
void TExplorer::acPasteExecute() {
  if (!FileView->HasListFocus() || !fileMan_ || !fileMan_->Mounted) return;
  if (PathClipboard.isEmpty()) {
    const QStringList files = ClipboardFiles();
    if (files.isEmpty()) {
      acPaste->setEnabled(false);
    } else {
      fileMan_->UploadItems(files);
      acRefreshExecute();
    }
    return;
  }
  // The target is the folder shown now, not the one the paths came from.
  const QString folder = CurrentFolder();
  try {
    if (PathClipboardMode == 2) {
      // A cut can be pasted once, since its paths go stale when the items move. The member is
      // emptied before the move, so the move works on this local list; a copy keeps its paths and
      // can be pasted again.
      const QStringList moved = PathClipboard;
      PathClipboard.clear();
      ClearCutMarks();
      acPaste->setEnabled(false);
      fileMan_->MoveItems(moved, folder);
    } else {
      fileMan_->CopyItems(PathClipboard, folder);
    }
  } catch (...) {
    // Some items may have gone through before the failure, so the list is redone before the error
    // goes on to the handler.
    acRefreshExecute();
    throw;
  }
  acRefreshExecute();
}

// The newest choice wins: files copied on the desktop push out the internal paths. Other clipboard
// content, such as text, leaves those paths and Paste as they were.
void TExplorer::ClipboardChanged() {
  if (!ClipboardFiles().isEmpty()) {
    PathClipboard.clear();
    ClearCutMarks();
    acPaste->setEnabled(true);
  } else if (PathClipboard.isEmpty()) {
    acPaste->setEnabled(false);
  }
}

void TExplorer::FilesDropped(const QStringList& paths) {
  if (!fileMan_ || !fileMan_->Mounted || !Model->DropsAccepted()) return;
  fileMan_->UploadItems(paths);
  acRefreshExecute();
}

// Runs when the drop target asks for the contents, perhaps long after the drag began, so mount,
// attributes and size are all checked again. Each failure ends in nullopt, never in part of a
// file.
std::optional<QByteArray> TExplorer::ReadDraggedFile(const TVirtualFile& file) {
  if (!fileMan_ || !fileMan_->Mounted) return std::nullopt;
  const WideString path = file.FullPath.toStdU16String();
  try {
    EFS::TEFilesystem& engine = *fileMan_->Filesystem;
    // The mark may have been set since the drag began.
    const uint16_t attributes = engine.GetAttributes(path);
    if ((attributes & (EFS::eaSecured | EFS::eaDirectory)) != 0) return std::nullopt;
    // Logged before the file is opened, so a read that fails later still leaves its entry.
    fileMan_->BeginLogSession();
    fileMan_->AddLogEntry(loExtract, path, WideString());
    fileMan_->FlushLog();
    // The buffer starts uninitialized and is returned only once each byte has been filled.
    QByteArray contents(static_cast<qsizetype>(file.Size), Qt::Uninitialized);
    const EFS::TEFSFileHandleRAII handle(&engine, engine.Open(path, 0, 0, EFS::odOpenExisting, 0, 0));
    uint64_t done = 0;
    while (done < file.Size) {
      uint64_t read = 0;
      const uint64_t chunk = std::min<uint64_t>(file.Size - done, kDragReadChunk);
      // A read of zero bytes must end the loop, or a file that became shorter would keep it
      // running forever.
      if (!engine.Read(handle.Handle(), contents.data() + done, chunk, read) || read == 0) break;
      done += read;
    }
    uint64_t size = 0;
    // Asked again to catch growth: if 100 bytes were promised and the file now has 120, the loop
    // still ends with done at 100, and only this size shows the change.
    engine.GetSizeByPath(path, size);
    if (done != file.Size || size != file.Size) {
      // The target was promised this many bytes: a shorter or longer file would be a wrong copy.
      WideMessageDlg(
          FillPlaceholders(Translation::Translate("The file %s changed while it was being dragged."), {file.Name}),
          DialogType::Warning, DialogButton::OK, 0);
      return std::nullopt;
    }
    return contents;
  } catch (const EFS::EFIntegrityException&) {
    ShowHandlerException(std::current_exception());
    return std::nullopt;
  } catch (const EFS::EFException& error) {
    WideMessageDlg(QString::fromStdU16String(error.Message), DialogType::Warning, DialogButton::OK, 0);
    return std::nullopt;
  } catch (...) {
    // Called by the drop target through Qt: nothing may leave.
    ShowHandlerException(std::current_exception());
    return std::nullopt;
  }
}
