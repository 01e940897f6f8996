#pragma once
// The host over the U3 device API. The API calls EventCallback on a thread of its own; the
// callback only queues the event as a message onto the host's thread (the user-interface
// thread), where Dispatch adds, removes or refreshes the device and calls the closures. So no
// device object is touched off that thread and the list needs no lock.
//
// Promises:
// - A device joins the list only when all its queries succeeded; a failing query is shown in
//   the error box of the event handler and the device is dropped.
// - Devices taken off the list stay alive until the host ends, so a pointer kept by the
//   program (the device of the run) never dangles.
// - The host closes its session when it stops or ends: no event reaches a host that is gone,
//   and events still queued when it stopped are dropped.
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <vector>

#include "app/device/u3_device.h"
#include "app/device/usb_host.h"

// The messages of device events; wParam is the device handle, lParam 0.
inline constexpr unsigned WM_APP = 0x8000;
inline constexpr unsigned WM_DEVICECONNECTED = WM_APP + 101;
inline constexpr unsigned WM_DEVICEDISCONNECTED = WM_APP + 102;
inline constexpr unsigned WM_DEVICEUPDATE = WM_APP + 103;

class TU3Host : public TUSBHost {
  Q_OBJECT

 public:
  explicit TU3Host(QObject* owner = nullptr);
  ~TU3Host() override;

  bool GetListening() const override { return listening_; }
  int GetCount() const override { return static_cast<int>(devices_.size()); }
  TUSBDevice* GetDevice(int index) const override;
  void Listen() override;
  void Listen(const QString& connectionString) override;
  void Stop() override;

  // Called by the API on its thread: events 1 to 9 are queued as WM_APP+100+event.
  static void EventCallback(U3::DEVICE_HANDLE device, std::uint32_t event, void* context);

  TU3Device* AddDevice(U3::DEVICE_HANDLE handle);
  TU3Device* RemoveDevice(U3::DEVICE_HANDLE handle);
  TU3Device* FindDevice(U3::DEVICE_HANDLE handle) const;

  void WMDEVICECONNECTED(quintptr wParam);
  void WMDEVICEDISCONNECTED(quintptr wParam);
  void WMDEVICEUPDATE(quintptr wParam);
  // Sends the three device messages to their handlers; every other message has no handling.
  void Dispatch(unsigned message, quintptr wParam, qintptr lParam);

 private:
  void Open(const char16_t* connectionString);

  qint64 apiHandle_ = -1;
  qint64 callbackHandle_ = -1;
  U3::DapiCallback callback_ = &TU3Host::EventCallback;
  bool listening_ = false;
  std::atomic<std::uint64_t> session_{0};         // counts the sessions, so events of a closed one are dropped
  std::vector<TU3Device*> devices_;               // the list, in connection order
  std::vector<std::unique_ptr<TU3Device>> made_;  // every device made, until the host ends
};
