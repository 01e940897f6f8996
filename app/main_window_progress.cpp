// The file manager's progress callbacks: the progress window, the disabled main window and the
// audit records of every bulk operation.
#include <QCoreApplication>

#include "app/explorer/explorer.h"
#include "app/main_window.h"
#include "app/main_window_steps.h"
#include "engine/efexception.h"
#include "fileman/ui/progress_dlg.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kFlushingTitle = N_("Flushing Secure Buffers");
constexpr const char* kFlushingStep =
    N_("Flushing secure buffers... This operation may take some time.\nPlease don't unplug the USB device.");

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

}  // namespace

// Paired with FileManOperationEnd, which turns the drop target and the window back on and clears
// operationRunning_. Until then the disabled window keeps the user from starting another command.
void TfmMain::FileManOperationStart(const QString& caption) {
  operationRunning_ = true;
  if (Explorer) Explorer->SetDropTargetRegistered(false);
  if (ProgressDlg) ProgressDlg->BeginOperation(caption);
  setEnabled(false);
  FileMan->BeginLogSession();
  // Lets the disabled window and the progress window be painted before the operation occupies this
  // thread.
  QCoreApplication::processEvents();
}

void TfmMain::FileManFileProgress(const QString& text, uint64_t done, uint64_t total, bool& cancel) {
  if (ProgressDlg) {
    ProgressDlg->ShowFileProgress(text, done, total, cancel);
  } else {
    // Without a progress window the events still have to be pumped here, or the program would seem
    // frozen; cancel is left as the caller set it.
    QCoreApplication::processEvents();
  }
}

void TfmMain::FileManTotalProgress(bool& cancel, uint64_t done, uint64_t total) {
  if (ProgressDlg) {
    ProgressDlg->ShowTotalProgress(cancel, done, total);
  } else {
    QCoreApplication::processEvents();
  }
}

void TfmMain::FileManOperationEnd() {
  // The operation's code is still on the stack: a close now waits until it has returned.
  TBusyScope busy(*this);
  if (ProgressDlg) ProgressDlg->EndOperation();
  try {
    if (OnRefresh) {
      OnRefresh();
    } else if (FileMan->Mounted) {
      FileMan->RefreshList();
    }
  } catch (const EWideException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  }
  if (Explorer) Explorer->SetDropTargetRegistered(true);
  {
    TStepWindowScope steps(Translation::Translate(kFlushingTitle), {Translation::Translate(kFlushingStep)});
    try {
      FileMan->FlushLog();
    } catch (const EFS::EFException& e) {
      InformationBox(QString::fromStdU16String(e.Message));
    }
  }
  setEnabled(true);
  operationRunning_ = false;
  show();
  // RequestQuit only sets the Cancel flag and returns while the progress window is visible, so the
  // close it asked for is taken up here.
  if (QuitPending) {
    CloseWhenIdle();
  }
}
