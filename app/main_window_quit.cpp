// Quit requests from outside and the events of the device host.
#include "app/device/device_of_run.h"
#include "app/main_window.h"
#include "fileman/ui/progress_dlg.h"

void TfmMain::RequestQuit(bool atOnce) {
  if (atOnce) {
    EndProcess(1);
    return;
  }
  // The close skips its question; it waits for a running operation, which the Cancel stops at its
  // next progress report, and for every dialog and command, so the safe is never unmounted under
  // code that still uses it.
  QuitPending = true;
  if (ProgressDlg && ProgressDlg->isVisible()) {
    ProgressDlg->Cancelled = true;
    return;  // the end of the operation closes the window
  }
  CloseWhenIdle();
}

void TfmMain::DeviceConnected(TUSBHost*, TUSBDevice*) {}

void TfmMain::DeviceDisconnected(TUSBHost*, TUSBDevice* device) {
  // Another stick going away does not concern this run.
  if (!IsDeviceOfRun(Device, device)) {
    return;
  }
  // The safe stays marked as mounted on the device; its journal mends it at the next mount.
  FileMan->Mounted = false;
  EndProcess(1);
}

void TfmMain::DeviceUpdated(TUSBHost*, TUSBDevice*) {}
