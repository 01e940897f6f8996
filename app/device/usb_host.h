#pragma once
// The program's door to USB devices: it listens for device events and keeps the list of the
// connected devices. The three event closures are called on the user-interface thread with the
// host and the device (none for the disconnection of a device the host did not list).
#include <QObject>
#include <QString>
#include <functional>

class TUSBDevice;

class TUSBHost : public QObject {
  Q_OBJECT

 public:
  using DeviceEvent = std::function<void(TUSBHost* sender, TUSBDevice* device)>;

  explicit TUSBHost(QObject* owner = nullptr) : QObject(owner) {}

  virtual bool GetListening() const = 0;
  virtual int GetCount() const = 0;
  virtual TUSBDevice* GetDevice(int index) const = 0;
  virtual void Listen() = 0;
  virtual void Listen(const QString& connectionString) = 0;
  virtual void Stop() = 0;

  DeviceEvent OnDeviceConnected;
  DeviceEvent OnDeviceDisconnected;
  DeviceEvent OnDeviceUpdate;
};
