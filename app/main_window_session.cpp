// Log-in and mount by level, the recovery notice, the unmount of the safe, and the reformat that
// the fatal box offers after an Admin log-in.
#include <QAction>
#include <QLineEdit>

#include "app/main_window.h"
#include "app/session/container_file.h"
#include "engine/efexception.h"
#include "keystore/ui/login.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kRecoveredText = N_(
    "The file system has been recovered from the last crash.\nSome data might not have been recovered.\nPlease check "
    "your Files and Folders carefully.");
constexpr const char* kNotRecoveredText = N_(
    "%s\n\nThe safe is open, but what was written shortly before the crash may be damaged or missing.\nCopy the files "
    "you need out of the safe or make a backup before you change anything.");
constexpr const char* kReformattedText =
    N_("The safe has been formatted anew and is empty.\nStart Tarvix(tm) Kelvane again to use it.");

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

}  // namespace

// Returns false only when the log-in dialog is not accepted. Errors from the authentication or the
// mount are not caught here and go to the caller. The order is fixed: Authenticate receives the
// ACL and comes before the access level is read, and the level decides what is offered if the
// mount fails.
bool TfmMain::LoginAndMount() {
  TBusyScope busy(*this);
  TfmLogin login(this);
  if (login.exec() != QDialog::Accepted) {
    return false;
  }
  TKeySafe& keySafe = *FileMan->KeySafe;
  keySafe.KeyFilePath = GetKeyFileName().toStdU16String();
  keySafe.SetUsername(login.Username());
  keySafe.SetPassphrase(login.Passphrase());
  // The text field gives up the passphrase as soon as the key safe has been handed it.
  login.edPassword->clear();
  keySafe.Authenticate(*FileMan->ACL);

  // From here on a damaged safe may be formatted anew, but only by the Admin.
  adminLoggedIn_ = keySafe.Level == TAccessLevel::Admin;
  if (adminLoggedIn_) {
    // Set before the mount, because FatalErrorBox offers a reformat only when this hook is filled,
    // and the mount is where a damaged safe shows itself.
    Reformat = [this] { ReformatAfterFatalError(); };
  }
  const TRecovery recovery = MountAtLevel(*FileMan, Container, GetContainerFileName());
  ShowAdminCommands(adminLoggedIn_);
  AfterMount();
  // Comes last, so the user reads the notice with the files already listed behind it.
  ShowRecoveryNotice(recovery);
  return true;
}

void TfmMain::ShowRecoveryNotice(TRecovery recovery) {
  switch (recovery) {
    case TRecovery::None:
      return;
    case TRecovery::Replayed:
      WideMessageDlg(Translation::Translate(kRecoveredText), DialogType::Warning, DialogButton::OK, 0);
      return;
    case TRecovery::Failed:
      WideMessageDlg(FillPlaceholders(Translation::Translate(kNotRecoveredText),
                                      {QString::fromStdU16String(EFS::FilesystemErrors::kNotRecovered)}),
                     DialogType::Warning, DialogButton::OK, 0);
      return;
  }
}

void TfmMain::ShowAdminCommands(bool visible) {
  for (QAction* item : {miAuditLog, miFormat, acResize}) {
    item->setVisible(visible);
  }
  // The audit log needs a mounted safe as well; Format and Resize do not, which lets the Admin
  // retry after a failed rebuild.
  miAuditLog->setEnabled(visible && FileMan->Mounted);
  miFormat->setEnabled(visible);
  acResize->setEnabled(visible);
}

void TfmMain::AfterMount() {
  FileMan->Mounted = true;
  SetSafeCommandsEnabled(true);
  // Runs before the list is refreshed: the hook hands the file manager to the explorer and assigns
  // the list callbacks anew, so the refresh reaches them.
  if (OnMounted) OnMounted();
  FileMan->RefreshList();
}

void TfmMain::UnmountSafe() {
  CloseFileSystem();
  try {
    // An error while closing is shown but does not stop ForgetSafe, so the window never keeps
    // listing a safe that was being closed.
    Container.Close();
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  }
  ForgetSafe();
}

void TfmMain::CloseFileSystem() {
  try {
    // The log is closed while the file system is still mounted. The mount check makes the call
    // harmless for an engine that holds nothing.
    FileMan->CloseLog();
    if (FileMan->Filesystem->IsMounted()) {
      FileMan->Filesystem->Unmount();
    }
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  }
}

void TfmMain::ForgetSafe() {
  // The state is cleared before the hooks run, so that they find an empty, unmounted file manager.
  FileMan->Mounted = false;
  FileMan->Items.clear();
  SetSafeCommandsEnabled(false);
  if (OnListClear) OnListClear();
  if (OnUnmounted) OnUnmounted();
}

// Filled into Reformat by LoginAndMount, so the ACL already holds the key of the authenticated
// Admin, and the new file system keeps it. Nothing is mounted afterwards; the closing message asks
// for a new start instead.
void TfmMain::ReformatAfterFatalError() {
  // The engine gave up on this safe: nothing of it is mounted, so its file can be laid out anew.
  try {
    FileMan->CloseLog();
    FileMan->RecreateFilesystem();
    Container.Close();
    CreateFileSystem(GetContainerFileName(), FileMan->ACL->GetSoftwareKey(), true);
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
    return;
  } catch (const EWideException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
    return;
  }
  InformationBox(Translation::Translate(kReformattedText));
}
