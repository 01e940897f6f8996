/*
 * Pairs a device handle with a copy of what the device last reported. The const getters answer
 * from that copy, and SetConnected(true) or a single query renews it, while the remaining
 * overrides talk to the device.
 */
#pragma once
// A device of the U3 device API, known by the handle its events carry. Every query goes
// through CheckDapiResult, so a failing call raises its EUSBErr.
#include "app/device/usb_device.h"

class TU3Device : public TUSBDevice {
 public:
  // Asks the device nothing: strings stay empty and numbers zero until SetConnected(true).
  explicit TU3Device(U3::DEVICE_HANDLE handle);

  // Fixed for the object's lifetime; TU3Host finds its devices by it.
  U3::DEVICE_HANDLE Handle() const { return handle_; }

  bool IsConnected() const override { return connected_; }
  // True also runs all three queries and can therefore throw; false only changes the flag.
  void SetConnected(bool connected) override;
  QString GetInfoString1() const override { return infoString1_; }
  QString GetInfoString2() const override { return infoString2_; }
  QString GetSerialNumber() const override { return serialNumber_; }
  QString GetInfoString3() const override { return infoString3_; }
  quint64 GetInfoValue() const override { return infoValue_; }
  TUSBCapabilities GetCapabilities() const override { return capabilities_; }
  TUSBDomain GetDomainFlag200() const override { return domainFlag200_; }
  TUSBDomain GetPrivateDomain() const override { return privateDomain_; }
  TUSBDomain GetDomainFlag100() const override { return domainFlag100_; }
  quint64 GetPrivateAreaInfo() override;
  void QueryDeviceInformation() override;
  void QueryCapabilities() override;
  void QueryDomains() override;
  U3::HRESULT Eject() override;
  QString ReadTextCookie(const QString& key1, const QString& key2) override;
  void WriteTextCookie(const QString& key1, const QString& key2, const QString& text) override;
  void ReadBinaryCookie(const QString& key1, const QString& key2, QIODevice* stream) override;
  void WriteBinaryCookie(const QString& key1, const QString& key2, QIODevice* stream) override;
  void DeleteCookie(const QString& key1, const QString& key2) override;
  void LoginPrivateArea(const QString& password) override;

 private:
  bool connected_ = false;
  // The numbers in these names run one behind the record, whose first string is the serial number.
  QString infoString1_;   // second string of the information record
  QString infoString2_;   // third
  QString serialNumber_;  // first
  QString infoString3_;   // fourth
  quint64 infoValue_ = 0;
  U3::DEVICE_HANDLE handle_;
  TUSBCapabilities capabilities_ = 0;
  // The domains are filled by QueryDomains from the records that carry the matching flag, and are
  // empty before that.
  TUSBDomain domainFlag200_;
  TUSBDomain privateDomain_;
  TUSBDomain domainFlag100_;
};
