#pragma once
// A USB device as the program sees it: its information strings and value, capabilities, three
// domains (the 0x100 domain, the 0x200 data domain, the private area), cookies, the private
// area's log-in and eject. Failures of the device raise EUSBErr (app/device/usb_errors.h).
#include <QString>
#include <QtGlobal>

#include "app/device/usb_domain.h"
#include "platform/u3/dapi.h"

class QIODevice;

// Capability n is bit n, for the numbers 0 to 5.
using TUSBCapabilities = quint8;

class TUSBDevice {
 public:
  virtual ~TUSBDevice() = default;

  virtual bool IsConnected() const = 0;
  // True queries the information, the capabilities and the domains again.
  virtual void SetConnected(bool connected) = 0;
  virtual QString GetInfoString1() const = 0;
  virtual QString GetInfoString2() const = 0;
  virtual QString GetSerialNumber() const = 0;
  virtual QString GetInfoString3() const = 0;
  virtual quint64 GetInfoValue() const = 0;
  virtual TUSBCapabilities GetCapabilities() const = 0;
  virtual TUSBDomain GetDomainFlag200() const = 0;
  virtual TUSBDomain GetPrivateDomain() const = 0;
  virtual TUSBDomain GetDomainFlag100() const = 0;
  virtual bool Reserved1() { return true; }
  virtual int Reserved2() { return 0; }
  virtual void Reserved3() {}
  virtual quint64 GetPrivateAreaInfo() = 0;
  virtual void QueryDeviceInformation() = 0;
  virtual void QueryCapabilities() = 0;
  virtual void QueryDomains() = 0;
  // The API's answer, unchecked.
  virtual U3::HRESULT Eject() = 0;
  virtual QString ReadTextCookie(const QString& key1, const QString& key2) = 0;
  virtual void WriteTextCookie(const QString& key1, const QString& key2, const QString& text) = 0;
  // Writes the stored bytes into the stream at its position.
  virtual void ReadBinaryCookie(const QString& key1, const QString& key2, QIODevice* stream) = 0;
  // Stores the whole content of the stream; nothing without a stream.
  virtual void WriteBinaryCookie(const QString& key1, const QString& key2, QIODevice* stream) = 0;
  virtual void DeleteCookie(const QString& key1, const QString& key2) = 0;
  // EPrivateErr when the device has no private area.
  virtual void LoginPrivateArea(const QString& password) = 0;
};
