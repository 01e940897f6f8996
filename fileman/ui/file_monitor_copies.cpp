// The clear copies of the file monitor: making one for an outside program, writing it back,
// and shredding it when the editing ends.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProgressBar>
#include <cerrno>

#include "engine/path.h"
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

QString Format(const char* format, std::initializer_list<QString> args) {
  return FillPlaceholders(Translation::Translate(format), args);
}

QString SystemError(int error) { return QString::fromStdString(Platform::SystemErrorMessage(error)); }

bool Exists(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 || errno != ENOENT;
}

bool IsRegularFile(const QString& path) {
  struct stat status {};
  return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

// "<folder>/<tick>_<name>", the tick written as a signed 32-bit number. A name in use (the same
// file opened twice within a tick) takes the next tick, so no two editings share a copy.
QString NewCopyPath(const QString& folder, const QString& name) {
  const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
  for (uint32_t tick = Platform::TickCount();; ++tick) {
    const QString path = prefix + QString::number(static_cast<int32_t>(tick)) + u'_' + name;
    if (!Exists(path)) return path;
  }
}

}  // namespace

void TfmFileMon::OpenForOutsideEdit(const QString& name, const QString& folder, const QString& temporaryFolder) {
  if (const int error = Platform::MakeFolders(QFile::encodeName(temporaryFolder).toStdString())) {
    Inform(Format(N_("Could not create the temporary folder %s\n%s"), {temporaryFolder, SystemError(error)}));
    return;
  }
  const QString path = NewCopyPath(temporaryFolder, name);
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
  if (!IsRegularFile(path)) return;

  TMonitoredItem item;
  item.TemporaryPath = path;
  item.Name = name;
  item.Folder = folder;
  item.IconIndex = FileMan->IconCache.GetIconIndex(FileExtension(name));
  if (item.IconIndex < 0) item.IconIndex = FileMan->IconCache.GetDefaultIconIndex();
  if (!OpenWithAssociatedProgram(path)) {
    Inform(Translation::Translate(
        "Could not launch the external application.\nPlease check it's properly installed and configured."));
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
  if (item->State == TMonitoredState::Editing &&
      Confirm(N_("Do you want to finish Editing of %s?\n(Please close the external application used to edit the File "
                 "before you continue.)"),
              *item)) {
    if (Platform::CheckFileNotHeld(QFile::encodeName(item->TemporaryPath).toStdString()) != 0) {
      Inform(Format(N_("Couldn't Open File %s\nPlease close all the applications using this File and try again."),
                    {item->TemporaryPath}));
      return;
    }
    const QString safePath =
        QString::fromStdU16String(EFS::JoinPath(item->Folder.toStdU16String(), item->Name.toStdU16String()));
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
    item->EndState = TMonitoredState::Finished;
    CleanUp(*item);
    FillFileView();
  }
  CloseWhenNothingIsEdited();
}

void TfmFileMon::CleanUp(TMonitoredItem& item) {
  const QString& path = item.TemporaryPath;
  // A copy that is gone already (deleted by hand after a failed clean-up) leaves nothing to do.
  if (Exists(path)) {
    TShredder shredder;
    shredder.OnBegin = [this](TShredder*, const QString&) { ShredBegin(); };
    shredder.OnProgress = [this](TShredder*, const QString&, int64_t done, int64_t total) {
      ShredProgress(done, total);
    };
    shredder.OnEnd = [this](TShredder*) { ShredEnd(); };
    bool cleaned = false;
    try {
      shredder.Shred(path);
      // Only a shredded copy is deleted: a copy that keeps its clear data stays in sight.
      cleaned = ::unlink(QFile::encodeName(path).constData()) == 0 || errno == ENOENT;
      if (!cleaned) Inform(Format(N_("Could not Delete File %s\nPlease delete it manually"), {path}));
    } catch (const TShredder::Err& error) {
      Inform(Format(N_("Error while shredding temporary clear File %s\n%s"),
                    {path, QString::fromStdU16String(error.Message)}));
    }
    if (!cleaned) {
      RemoveRecentShortcuts(path);
      item.State = TMonitoredState::NotCleanedUp;
      return;
    }
  }
  RemoveRecentShortcuts(path);
  item.State = item.EndState;
}

void TfmFileMon::ShredBegin() {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  Progress->setValue(0);
  Progress->show();
}

void TfmFileMon::ShredProgress(int64_t done, int64_t total) {
  Progress->setValue(ProgressPercent(static_cast<uint64_t>(done), static_cast<uint64_t>(total)));
  // Paints the bar; input waits, so no second clean-up starts inside this one.
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfmFileMon::ShredEnd() {
  Progress->hide();
  QApplication::restoreOverrideCursor();
}
