// The end of a run: the close question, the orderly close that unmounts the safe behind a step
// window, and closes that wait until nothing is running any more.
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QThread>
#include <QTimer>

#include "app/main_window.h"
#include "app/main_window_steps.h"
#include "fileman/ui/file_monitor.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kExitQuestion =
    N_("Are you sure you wish to exit and terminate this session of Tarvix(tm) Kelvane?");
constexpr const char* kEditedOutsideText =
    N_("Some Files are still kept open with external applications.\nPlease close all Files and external applications "
       "before you Quit.");
constexpr const char* kClosingTitle = N_("Closing Tarvix(tm) Kelvane...");
constexpr const char* kFlushingStep =
    N_("Flushing secure buffers... This operation may take some time.\nPlease don't unplug the USB device.");
constexpr int kIdlePollMilliseconds = 50;

}  // namespace

void TfmMain::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  FormClose();
  CloseHelpWindows();
  TGTForm::closeEvent(event);
}

bool TfmMain::FormCloseQuery() {
  if (QuitPending || !FileMan->Mounted) {
    return true;
  }
  // A viewer's own question (save the changes?) comes before the program's.
  if (CanCloseViewers && !CanCloseViewers()) {
    return false;
  }
  if (WideMessageDlg(Translation::Translate(kExitQuestion), DialogType::Confirmation,
                     DialogButton::Yes | DialogButton::No, 0) != DialogButton::Yes) {
    return false;
  }
  if (FileMonitor && FileMonitor->HasEditingItems()) {
    WideMessageDlg(Translation::Translate(kEditedOutsideText), DialogType::Information, DialogButton::OK, 0);
    FileMonitor->show();
    FileMonitor->raise();
    return false;
  }
  return true;
}

void TfmMain::FormClose() {
  if (!FileMan->Mounted) {
    return;
  }
  TStepWindowScope steps(Translation::Translate(kClosingTitle), {Translation::Translate(kFlushingStep)});
  if (CloseAllTabs) CloseAllTabs();
  UnmountSafe();
  if (FileMonitor) FileMonitor->RemoveClosedShortcuts();
}

bool TfmMain::IsBusy() const {
  // A nested event loop (a modal dialog's) or a pumped operation means code further up the stack
  // still works with the safe.
  return busy_ > 0 || operationRunning_ || QApplication::activeModalWidget() != nullptr ||
         QThread::currentThread()->loopLevel() > 1;
}

void TfmMain::CloseWhenIdle() {
  if (!IsBusy()) {
    close();
    return;
  }
  // A quit cancels the dialog in front, which hands control back to the code that showed it;
  // the window closes once that code has returned as after any cancel.
  if (QuitPending) {
    if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      dialog->reject();
    }
  }
  if (closeScheduled_) {
    return;
  }
  closeScheduled_ = true;
  QTimer::singleShot(kIdlePollMilliseconds, this, [this] {
    closeScheduled_ = false;
    CloseWhenIdle();
  });
}
