/*
 * Finds the device a run was started from by comparing folders, and recognises it again on
 * disconnection by handle and serial number, not by pointer.
 */
#include "app/device/device_of_run.h"

#include <QDir>

#include "app/device/u3_device.h"
#include "app/device/usb_host.h"

namespace {

// Makes spellings of one folder compare equal: "/media/stick/" and "/media/stick" both become the
// latter.
QString Normalised(const QString& path) { return path.isEmpty() ? path : QDir::cleanPath(path); }

}  // namespace

TUSBDevice* ChooseDeviceOfRun(const TUSBHost& host, const QString& documentPath) {
  const QString wanted = Normalised(documentPath);
  if (!wanted.isEmpty()) {
    for (int i = 0; i < host.GetCount(); ++i) {
      TUSBDevice* device = host.GetDevice(i);
      const QString folder = Normalised(device->GetDomainFlag200().Name);
      if (!folder.isEmpty() && folder == wanted) return device;
    }
  }
  return host.GetCount() > 0 ? host.GetDevice(0) : nullptr;
}

bool IsDeviceOfRun(const TUSBDevice* deviceOfRun, const TUSBDevice* disconnected) {
  if (!deviceOfRun || !disconnected) return false;
  const auto* run = dynamic_cast<const TU3Device*>(deviceOfRun);
  const auto* gone = dynamic_cast<const TU3Device*>(disconnected);
  // Handles count only when both devices are TU3Device; for other kinds the serial number decides
  // alone.
  if (run && gone && run->Handle() != gone->Handle()) return false;
  return deviceOfRun->GetSerialNumber() == disconnected->GetSerialNumber();
}
