/*
 * Keeps the list of connected devices in step with the events of a U3 API session. EventCallback
 * only queues each event, so an event loop has to run; Dispatch then updates the list and calls
 * the matching On handler. devices_ lists the connected devices without owning them, while made_
 * owns the objects and keeps them after a disconnection or Stop, so pointers handed out earlier
 * stay valid as long as the host does.
 */
#include "app/device/u3_host.h"

#include <QMetaObject>
#include <algorithm>

#include "app/device/usb_errors.h"
#include "ui/run_handler.h"

TU3Host::TU3Host(QObject* owner) : TUSBHost(owner) {}

TU3Host::~TU3Host() { Stop(); }

TUSBDevice* TU3Host::GetDevice(int index) const {
  return index >= 0 && index < GetCount() ? devices_[static_cast<std::size_t>(index)] : nullptr;
}

void TU3Host::Listen() { Open(nullptr); }

void TU3Host::Listen(const QString& connectionString) {
  Open(reinterpret_cast<const char16_t*>(connectionString.utf16()));
}

void TU3Host::Open(const char16_t* connectionString) {
  // A second session would announce every device twice.
  if (listening_) Stop();
  U3::HSESSION session = 0;
  CheckDapiResult(dapiCreateSession(&session));
  apiHandle_ = session;
  U3::HCALLBACK callback = 0;
  const U3::HRESULT registered = dapiRegisterCallback(session, connectionString, callback_, this, &callback);
  // The session is destroyed and its handle reset before the error is raised; otherwise a later
  // Stop would destroy it a second time.
  if (U3::Failed(registered)) {
    dapiDestroySession(session);
    apiHandle_ = -1;
    CheckDapiResult(registered);
  }
  callbackHandle_ = callback;
  listening_ = true;
}

// Can be called repeatedly, as a handle of -1 means no session. Raising session_ disowns events
// still in the queue: one queued under number 3 is dropped once the number is 4.
void TU3Host::Stop() {
  if (apiHandle_ >= 0) dapiDestroySession(static_cast<U3::HSESSION>(apiHandle_));
  apiHandle_ = -1;
  callbackHandle_ = -1;
  listening_ = false;
  ++session_;
  devices_.clear();
}

void TU3Host::EventCallback(U3::DEVICE_HANDLE device, std::uint32_t event, void* context) {
  if (event < 1 || event > 9) return;
  auto* host = static_cast<TU3Host*>(context);
  // Events 1 to 9 become the messages WM_APP + 101 to WM_APP + 109.
  const unsigned message = WM_APP + 100 + event;
  const std::uint64_t session = host->session_;
  // The list is not touched here but later, in the host's own thread. With the host as context
  // object, Qt discards the queued call if the host is destroyed first.
  QMetaObject::invokeMethod(
      host,
      [host, message, device, session] {
        if (session != host->session_) return;  // the session it came from is closed
        RunHandler([&] { host->Dispatch(message, device, 0); });
      },
      Qt::QueuedConnection);
}

TU3Device* TU3Host::AddDevice(U3::DEVICE_HANDLE handle) {
  auto device = std::make_unique<TU3Device>(handle);
  device->SetConnected(true);  // a failing query drops the device here
  devices_.push_back(device.get());
  made_.push_back(std::move(device));
  return devices_.back();
}

// The object leaves the list but stays in made_, so the caller can still read it. Returns null for
// a handle that is not listed.
TU3Device* TU3Host::RemoveDevice(U3::DEVICE_HANDLE handle) {
  TU3Device* device = FindDevice(handle);
  if (device) {
    device->SetConnected(false);
    devices_.erase(std::find(devices_.begin(), devices_.end(), device));
  }
  return device;
}

TU3Device* TU3Host::FindDevice(U3::DEVICE_HANDLE handle) const {
  const auto found = std::find_if(devices_.begin(), devices_.end(),
                                  [handle](const TU3Device* device) { return device->Handle() == handle; });
  return found == devices_.end() ? nullptr : *found;
}

void TU3Host::WMDEVICECONNECTED(quintptr wParam) {
  TU3Device* device = AddDevice(static_cast<U3::DEVICE_HANDLE>(wParam));
  if (OnDeviceConnected) OnDeviceConnected(this, device);
}

void TU3Host::WMDEVICEDISCONNECTED(quintptr wParam) {
  TU3Device* device = RemoveDevice(static_cast<U3::DEVICE_HANDLE>(wParam));
  // Also called with null when the handle was not listed, so a receiver has to check the device;
  // an update for an unknown handle is dropped instead.
  if (OnDeviceDisconnected) OnDeviceDisconnected(this, device);
}

void TU3Host::WMDEVICEUPDATE(quintptr wParam) {
  TU3Device* device = FindDevice(static_cast<U3::DEVICE_HANDLE>(wParam));
  if (!device) return;
  // Runs the queries again on the same object, so pointers to it see the new values.
  device->SetConnected(true);
  if (OnDeviceUpdate) OnDeviceUpdate(this, device);
}

void TU3Host::Dispatch(unsigned message, quintptr wParam, qintptr /*lParam*/) {
  switch (message) {
    case WM_DEVICECONNECTED:
      WMDEVICECONNECTED(wParam);
      break;
    case WM_DEVICEDISCONNECTED:
      WMDEVICEDISCONNECTED(wParam);
      break;
    case WM_DEVICEUPDATE:
      WMDEVICEUPDATE(wParam);
      break;
    // Messages without a handler are dropped silently.
    default:
      break;
  }
}
