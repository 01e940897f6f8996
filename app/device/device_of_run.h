#pragma once
// Which listed device is the one this run was started from, and whether a device that went
// away is that one.
#include <QString>

class TU3Device;
class TUSBDevice;
class TUSBHost;

// The listed device whose data domain (flag 0x200) names the document folder the program was
// started with (U3_DEVICE_DOCUMENT_PATH); device #0 when no listed device can be told by it or
// the folder is empty; none when the host lists no device.
TUSBDevice* ChooseDeviceOfRun(const TUSBHost& host, const QString& documentPath);

// Whether the device of a disconnection event is the device of the run: the same handle and
// the same serial number. Never for an unknown handle (no device) or another stick.
bool IsDeviceOfRun(const TUSBDevice* deviceOfRun, const TUSBDevice* disconnected);
