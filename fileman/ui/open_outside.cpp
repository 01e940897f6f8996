/*
 * Settles whether and where a file of the safe may be copied out, then hands it to the monitor.
 * OpenFileOutside checks the Secured attribute, the user's consent and the free space in that
 * order, and each refusal returns before a copy is made.
 */
#include "fileman/ui/open_outside.h"

#include <QFile>
#include <QFileInfo>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/temp_choice.h"
#include "platform/host_file.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

// The free bytes for a folder that may not exist yet: those of its nearest existing parent.
uint64_t FreeBytesFor(const QString& folder) {
  // Made absolute so that the climb ends: the root is its own parent, which stops the loop. For
  // "/tmp/a/b" with only "/tmp" present, the result is "/tmp".
  QString existing = QFileInfo(folder).absoluteFilePath();
  while (!QFileInfo(existing).isDir() && QFileInfo(existing).path() != existing) existing = QFileInfo(existing).path();
  // Free space that cannot be read counts as 0, so a file of one byte or more is taken not to fit.
  return Platform::DiskFreeBytes(QFile::encodeName(existing).toStdString()).value_or(0);
}

bool AskYesNo(DialogType type, const QString& text) {
  return WideMessageDlg(text, type, DialogButton::Yes | DialogButton::No, 0) == DialogButton::Yes;
}

}  // namespace

void OpenFileOutside(const TFileManRecord& row, TFileMan& fileMan, TfmTempChoice& choice, TfmFileMon& monitor,
                     const TTemporaryFolders& folders) {
  if (row.Attributes & EFS::eaSecured) {
    WideMessageDlg(
        Translation::Translate("This document is Secured and cannot be opened using an external application!"),
        DialogType::Information, DialogButton::OK, 0);
    return;
  }
  // The place chosen earlier still holds in choice, so only the opening itself is confirmed.
  if (choice.DontAskAgain) {
    const QString question = FillPlaceholders(
        Translation::Translate("Do you want to open %s using the associated external application?"), {row.Name});
    if (!AskYesNo(DialogType::Confirmation, question)) return;
  } else if (choice.exec() != QDialog::Accepted) {
    return;
  }

  // Must come before OpenForOutsideEdit, which extracts the file through this pointer.
  monitor.FileMan = &fileMan;
  const WideString folder = fileMan.Filesystem->GetCurrentDir();
  uint64_t size = 0;
  fileMan.Filesystem->GetSizeByPath(EFS::JoinPath(folder, row.Name.toStdU16String()), size);

  const bool onUsb = choice.Choice == TfmTempChoice::kStoreOnUsb;
  QString temporaryFolder = onUsb ? folders.Usb : folders.Pc;
  if (size > FreeBytesFor(temporaryFolder)) {
    const char* question = onUsb
                               ? N_("There's not enough free space on the USB.\nWould you like to store the temporary "
                                    "clear file on the PC?")
                               : N_("There's not enough free space on the PC.\nWould you like to store the temporary "
                                    "clear file on the USB?");
    if (!AskYesNo(DialogType::Information, Translation::Translate(question))) return;
    // Stored in choice as well, so the next opening starts from the folder the user has just
    // agreed to.
    choice.Choice = onUsb ? TfmTempChoice::kStoreOnPc : TfmTempChoice::kStoreOnUsb;
    temporaryFolder = onUsb ? folders.Pc : folders.Usb;
  }
  // After a move this tests the other folder; without one it repeats a test already passed.
  if (size > FreeBytesFor(temporaryFolder)) {
    WideMessageDlg(Translation::Translate("There's not enough space on the destination media.\nOperation is aborted!"),
                   DialogType::Information, DialogButton::OK, 0);
    return;
  }
  monitor.OpenForOutsideEdit(row.Name, QString::fromStdU16String(folder), temporaryFolder);
  // OpenForOutsideEdit returns no result, so the window is shown after a failed opening too.
  // raise() brings it forward when it was already open behind others.
  monitor.show();
  monitor.raise();
}
