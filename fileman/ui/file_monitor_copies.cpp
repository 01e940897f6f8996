// The clear copies of the file monitor: making one for an outside program, writing it back,
// and shredding it when the editing ends.
#include <QApplication>
#include <QProgressBar>

#include "engine/path.h"
#include "fileman/clear_copy.h"
#include "fileman/desktop_opener.h"
#include "fileman/fileman.h"
#include "fileman/recent_documents.h"
#include "fileman/shredder.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/progress_percent.h"
#include "platform/clock.h"
#include "platform/file_holders.h"
#include "platform/private_folder.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

void Inform(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

// Translates before filling in the values, so the lookup sees the constant message id and not a
// text with file names in it.
QString Format(const char* format, std::initializer_list<QString> args) {
  return FillPlaceholders(Translation::Translate(format), args);
}

}  // namespace

// Goes through folder, path, extraction and launch in this order. A failure in the first three is
// shown and ends the call before an item exists; an item joins the list only after the launch was
// tried.
void TfmFileMon::OpenForOutsideEdit(const QString& name, const QString& folder, const QString& temporaryFolder) {
  if (const QString reason = MakeClearCopyFolder(temporaryFolder); !reason.isEmpty()) {
    Inform(Format(N_("Could not create the temporary folder %s\n%s"), {temporaryFolder, reason}));
    return;
  }
  QString path;
  try {
    path = NewClearCopyPath(temporaryFolder, name);
  } catch (const TFileMan::Err& error) {
    Inform(
        Format(N_("Error Extracting %s to %s\n%s"), {name, temporaryFolder, QString::fromStdU16String(error.Message)}));
    return;
  }
  // Handlers are tried from top to bottom, so lack of space gets its own advice before the general
  // handlers can take the error.
  try {
    FileMan->ExtractForOpen(name, path);
  } catch (const TFileMan::ENoSpaceErr&) {
    Inform(
        Translation::Translate("There's not enough space to secure edit this file.\nPlease, free space on the USB "
                               "by deleting some files and then try again."));
    return;
  } catch (const TFileMan::Err& error) {
    Inform(Format(N_("Error Extracting %s to %s\n%s"), {name, path, QString::fromStdU16String(error.Message)}));
    return;
  } catch (const EFS::EFException& error) {
    Inform(Format(N_("Error Extracting %s to %s\n%s"), {name, path, QString::fromStdU16String(error.Message)}));
    return;
  }
  // Nothing was extracted when the file has left the safe's folder meanwhile.
  if (!ClearCopyIsInPlace(path)) return;

  TMonitoredItem item;
  item.TemporaryPath = path;
  item.Name = name;
  item.Folder = folder;
  item.IconIndex = FileMan->IconCache.GetIconIndex(FileExtension(name));
  // A negative index means the cache has no icon for this extension, so the default icon is used.
  if (item.IconIndex < 0) item.IconIndex = FileMan->IconCache.GetDefaultIconIndex();
  if (!OpenWithAssociatedProgram(path)) {
    Inform(Translation::Translate(
        "Could not launch the external application.\nPlease check it's properly installed and configured."));
    // Nothing was written back, so the item can only end as Cancelled. CleanUp works on the local
    // item here, which is not in Items yet; if it succeeds, no row ever appears.
    item.EndState = TMonitoredState::Cancelled;
    CleanUp(item);
    // A copy that stays on the disk stays in sight too, until a clean-up succeeds.
    if (item.State == TMonitoredState::NotCleanedUp) AddItem(item);
    return;
  }
  item.State = TMonitoredState::Editing;
  AddItem(item);
}

void TfmFileMon::btFinishClick() {
  TMonitoredItem* item = SelectedItem();
  if (!item) return;
  // Only an item in the Editing state is written back. For a NotCleanedUp one the whole block is
  // skipped, and its clean-up is retried with the other button.
  if (item->State == TMonitoredState::Editing &&
      Confirm(N_("Do you want to finish Editing of %s?\n(Please close the external application used to edit the File "
                 "before you continue.)"),
              *item)) {
    // Asked before anything is read from the copy. While it is held, it is neither saved nor
    // shredded, and the item stays in Editing so that the user can try again.
    if (ClearCopyIsHeld(item->TemporaryPath)) {
      Inform(Format(N_("Couldn't Open File %s\nPlease close all the applications using this File and try again."),
                    {item->TemporaryPath}));
      return;
    }
    // Uses the folder remembered at opening, because the safe's current folder may have changed
    // since. Folder "/docs" and name "a.txt" lead back to "/docs/a.txt".
    const QString safePath =
        QString::fromStdU16String(EFS::JoinPath(item->Folder.toStdU16String(), item->Name.toStdU16String()));
    // A failed write-back must return before CleanUp: the copy holds the only saved form of the
    // edits, and shredding it would lose them. The item stays in Editing.
    try {
      FileMan->UpdateFromDisk(item->TemporaryPath, safePath);
    } catch (const EFS::EFException& error) {
      Inform(Format(N_("Error while Updating File %s\n%s"),
                    {item->TemporaryPath, QString::fromStdU16String(error.Message)}));
      return;
    } catch (const EWideException& error) {
      Inform(Format(N_("Error while Updating File %s\n%s"),
                    {item->TemporaryPath, QString::fromStdU16String(error.Message)}));
      return;
    }
    // Must be set before CleanUp, which takes the final state from it. If the copy cannot be
    // removed, the value stays in the item for a later retry.
    item->EndState = TMonitoredState::Finished;
    CleanUp(*item);
    FillFileView();
  }
  CloseWhenNothingIsEdited();
}

void TfmFileMon::CleanUp(TMonitoredItem& item) {
  TShredder shredder;
  shredder.OnBegin = [this](TShredder*, const QString&) { ShredBegin(); };
  shredder.OnProgress = [this](TShredder*, const QString&, int64_t done, int64_t total) { ShredProgress(done, total); };
  shredder.OnEnd = [this](TShredder*) { ShredEnd(); };
  // The failure text is shown whenever there is one, but only Cleaned decides the state. The
  // shredder's callbacks run inside this call, so the item must stay alive until it returns.
  const TClearCopyCleanUp outcome = CleanUpClearCopy(item.TemporaryPath, shredder);
  if (!outcome.Failure.isEmpty()) Inform(outcome.Failure);
  // A copy that keeps its clear data stays in sight.
  item.State = outcome.Cleaned ? item.EndState : TMonitoredState::NotCleanedUp;
}

// Override cursors form a stack, so each call needs exactly one ShredEnd; without it the wait
// cursor would stay for the whole program.
void TfmFileMon::ShredBegin() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Progress->setValue(0);
  Progress->show();
}

void TfmFileMon::ShredProgress(int64_t done, int64_t total) {
  // Neither number may be negative, since the cast would turn -1 into 18446744073709551615 and
  // spoil the percentage.
  Progress->setValue(ProgressPercent(static_cast<uint64_t>(done), static_cast<uint64_t>(total)));
  // Paints the bar; input waits, so no second clean-up starts inside this one.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmFileMon::ShredEnd() {
  Progress->hide();
  QApplication::restoreOverrideCursor();
}
