// Quit requests from outside and the events of the device host.
#include "app/device/device_of_run.h"
#include "app/main_window.h"

void TfmMain::RequestQuit(bool atOnce) {
  if (atOnce) {
    EndProcess(1);
    return;
  }
  // Cancelling a running operation and skipping the close question arrive with the closing.
  QuitPending = true;
  close();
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
