// The first run: the account and the size of the safe from the configuration wizard, then the key
// file, the container at its full size and the new file system in it.
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QSlider>

#include "app/main_window.h"
#include "app/main_window_steps.h"
#include "app/session/container_file.h"
#include "keystore/ansi_secret.h"
#include "keystore/ui/confwiz.h"
#include "platform/file_names.h"
#include "platform/sized_file.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kReplaceHalfSafeText = N_(
    "Only one of the two files of a safe was found in\n%s\nSetting up the device replaces the file that is there, and "
    "everything it holds is lost.\n\nDo you want to set up the device anew?");
constexpr const char* kNoRoomText =
    N_("There is not enough free space on the device for a safe.\nA safe needs at least %d MB; %d MB can be used.");
constexpr const char* kFormatWarningText =
    N_("The application will now format and configure your Tarvix(tm) USB device.\nRemoving the device during this "
       "operation may cause errors and data losses.");
constexpr const char* kConfiguredText =
    N_("The Tarvix(tm) Kelvane was successfully configured!\nTo start using Tarvix(tm) Kelvane, select it from\nthe "
       "list of "
       "installed applications in the U3 Launchpad.");

SecureBytes AnsiOf(const QLineEdit* edit) {
  // The wizard refused every text the code page cannot hold.
  return ToAnsiSecret(edit->text().toStdU16String(), Platform::Unrepresentable::Refuse).value_or(SecureBytes());
}

}  // namespace

void TfmMain::ConfigureDevice() {
  TBusyScope busy(*this);
  const QString keyFile = GetKeyFileName();
  const QString containerFile = GetContainerFileName();
  // One file without the other may still be somebody's safe (a key file lost, a container
  // copied): it is replaced only when the user says so.
  if (QFileInfo::exists(keyFile) != QFileInfo::exists(containerFile)) {
    const QString question =
        FillPlaceholders(Translation::Translate(kReplaceHalfSafeText), {QDir::toNativeSeparators(GetDataFolder())});
    if (WideMessageDlg(question, DialogType::Warning, DialogButton::Yes | DialogButton::No, 0, DialogButton::No) !=
        DialogButton::Yes) {
      return;
    }
  }
  QDir().mkpath(GetDataFolder());
  const TSizeRange range = SafeSizeRange(DiskRoomOf(GetDataFolder()), 0);
  if (!range.IsUsable()) {
    WideMessageDlg(FillPlaceholders(Translation::Translate(kNoRoomText),
                                    {QString::number(range.minimumMB), QString::number(std::max(range.maximumMB, 0))}),
                   DialogType::Information, DialogButton::OK, 0);
    return;
  }

  TfmConfWiz wizard(this);
  wizard.tbSize->setRange(range.minimumMB, range.maximumMB);
  wizard.tbSize->setValue(range.minimumMB);
  wizard.tbSize->setEnabled(true);
  if (wizard.exec() != QDialog::Accepted) {
    return;
  }
  TKeySafe keySafe;
  TKeyACL account;
  account.SetUsername(AnsiOf(wizard.edUsername));
  account.SetAdminPassphrase(AnsiOf(wizard.edAdmin));
  account.SetPublicPassphrase(AnsiOf(wizard.edLevel1));
  account.SetPrivatePassphrase(AnsiOf(wizard.edLevel2));
  account.SetShredPassphrase(AnsiOf(wizard.edLevel3));
  keySafe.KeyFilePath = keyFile.toStdU16String();
  const uint64_t size = SafeBytesOf(wizard.tbSize->value());

  WideMessageDlg(Translation::Translate(kFormatWarningText), DialogType::Warning, DialogButton::OK, 0);
  bool keyFileWritten = false;
  bool containerCreated = false;
  try {
    TStepWindowScope steps(
        Translation::Translate("Configuring Device..."),
        {Translation::Translate("Saving Account information"), Translation::Translate("Creating Encrypted File System"),
         Translation::Translate("Formatting File System")});
    keySafe.StoreCredentials(account);
    keyFileWritten = true;
    keySafe.SetUsername(account.GetUsername());
    keySafe.SetPassphrase(account.GetAdminPassphrase());
    keySafe.Authenticate(account);
    NextStep();
    CreateContainerFile(containerFile, false, size);
    containerCreated = true;
    NextStep();
    CreateFileSystem(containerFile, account.GetSoftwareKey(), true);
  } catch (...) {
    // No half-made safe stays behind: the next start runs the first run again from nothing.
    if (containerCreated) Platform::RemoveFile(containerFile.toStdString());
    if (keyFileWritten) Platform::RemoveFile(keyFile.toStdString());
    throw;
  }
  WideMessageDlg(Translation::Translate(kConfiguredText), DialogType::Information, DialogButton::OK, 0);
}
