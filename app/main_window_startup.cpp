// The start-up sequence of the main window and its handler.
#include <QDir>
#include <QFileInfo>
#include <memory>

#include "app/device/device_of_run.h"
#include "app/device/u3_host.h"
#include "app/device/usb_wait.h"
#include "app/main_window.h"
#include "engine/efexception.h"
#include "fileman/leftover_copies.h"
#include "platform/process/instance_lock.h"
#include "platform/wide_exception.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

// N_ only marks the text for the translators; the lookup waits until RaiseLaunchpadError throws,
// so it uses the language in force at that moment.
constexpr const char* kRunFromLaunchpad = N_("Please run Tarvix(tm) Kelvane from the U3 Launchpad!");

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

[[noreturn]] void RaiseLaunchpadError() {
  throw EWideException(Translation::Translate(kRunFromLaunchpad).toStdU16String());
}

}  // namespace

void TfmMain::FormShow() {
  // The window can be shown again while the safe is mounted; without this check a second log-in
  // would start on top of the running one.
  if (FileMan->Mounted) {
    return;
  }
  RunStartUpHandler();
}

void TfmMain::RunStartUpHandler() {
  bool keepOpen = false;
  try {
    StartUp();
    // StartUp also returns normally when the user cancels or no device turns up, so only the mount
    // state tells success. An exception skips this line and leaves keepOpen false, even if the
    // mount was already done.
    keepOpen = FileMan->Mounted;
  } catch (const EFS::EFIntegrityException& e) {
    // Handlers are tried from top to bottom and the first match wins, so the integrity case has to
    // stay ahead of the general engine one.
    FatalErrorBox(QString::fromStdU16String(e.Message));
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  } catch (const EWideException& e) {
    // An exception with an empty message ends the start without a box.
    if (!e.Message.empty()) InformationBox(QString::fromStdU16String(e.Message));
  } catch (const std::exception& e) {
    if (*e.what() != '\0') InformationBox(QString::fromUtf8(e.what()));
  } catch (...) {
    InformationBox(Translation::Translate("An unknown error has occurred!"));
  }
  if (!keepOpen) {
    // A failed start ends without the close question, also when it failed after the mount.
    QuitPending = true;
    close();
  }
}

void TfmMain::StartUp() {
  if (!qEnvironmentVariableIsSet("U3_DAPI_CONNECT_STRING")) {
    RaiseLaunchpadError();
  }
  // Without the document folder every path would point into the root of the file system;
  // the launcher always sets it.
  if (qEnvironmentVariable("U3_DEVICE_DOCUMENT_PATH").isEmpty()) {
    RaiseLaunchpadError();
  }
  // The order matters: CreateInstanceMutex reads the serial number through Device, which
  // WaitForDevice sets. The || stops at the first failure, so a null Device is never dereferenced
  // here.
  if (!WaitForDevice() || !CreateInstanceMutex()) {
    return;
  }
  // Only the pair of key file and container leads to the log-in; with either one missing the
  // set-up branch runs.
  if (QFileInfo::exists(GetKeyFileName()) && QFileInfo::exists(GetContainerFileName())) {
    LoadPreferences();
    if (!LoginAndMount()) {
      return;
    }
    // Reached only after a successful log-in, so a cancelled one never asks about shredding.
    ShredLeftoverTempFiles();
  } else {
    ChooseLanguage();
    ConfigureDevice();
    SavePreferences();
  }
}

bool TfmMain::WaitForDevice() {
  auto wait = std::make_unique<TfmUSBWait>();
  wait->Host = U3Host;
  U3Host->Listen(qEnvironmentVariable("U3_DAPI_CONNECT_STRING"));
  // exec() blocks until the wait window closes. A rejected dialog returns before Device is
  // assigned.
  if (wait->exec() == QDialog::Rejected) {
    return false;
  }
  Device = ChooseDeviceOfRun(*U3Host, qEnvironmentVariable("U3_DEVICE_DOCUMENT_PATH"));
  return Device != nullptr;
}

bool TfmMain::CreateInstanceMutex() {
  const Platform::InstanceLock lock = Platform::TakeDeviceLock(Device->GetSerialNumber().toStdU16String());
  // A lock held elsewhere ends the start silently: false makes StartUp return with nothing
  // mounted. A lock that could not be checked throws instead, and RunStartUpHandler shows the
  // reason.
  switch (lock.outcome) {
    case Platform::LockOutcome::Acquired:
      return true;
    case Platform::LockOutcome::HeldElsewhere:
      return false;
    case Platform::LockOutcome::Failed:
      break;
  }
  // Running on as if alone could let two copies write the same safe.
  const QString reason = QString::fromStdString(lock.path) + QStringLiteral(": ") + QString::fromStdString(lock.error);
  throw EWideException(Translation::Translate("Tarvix(tm) Kelvane cannot make sure that it runs only once:\n%s")
                           .replace(QStringLiteral("%s"), reason)
                           .toStdU16String());
}

void TfmMain::ShredLeftoverTempFiles() {
  // Only the temporary folder on the device is searched; the one on the PC is not part of this
  // question.
  const QStringList leftovers = FindLeftoverClearCopies({GetUsbTempFolder()});
  if (leftovers.isEmpty()) {
    return;
  }
  const QString question =
      Translation::Translate("There are %d clear File(s) in the temporary folder.\nDo you want to securely shred them?")
          .replace(QStringLiteral("%d"), QString::number(leftovers.size()));
  // Any answer but Yes leaves the copies where they are, and the start goes on.
  if (WideMessageDlg(question, DialogType::Information, DialogButton::Yes | DialogButton::No, 0) == DialogButton::Yes) {
    ShredLeftoverClearCopies(leftovers);
  }
}
