/*
 * Turns a failure code of the device API into its exception; a success code passes straight
 * through.
 */
#include "app/device/usb_errors.h"

#include <cstdio>

#include "platform/wide_string.h"

void CheckDapiResult(U3::HRESULT code) {
  if (!U3::Failed(code)) return;
  // Failure codes have the top bit set, so they are compared as unsigned values to match the
  // labels.
  switch (static_cast<std::uint32_t>(code)) {
    case 0x80040210:
      throw ECommErr();
    case 0x80040231:
      throw EDataErr();
    case 0x80040240:
      throw EBufferErr();
    case 0x80040241:
      throw ECommandErr();
    case 0x80040250:
      throw EOSSupportErr(u"The operating system is not supported by DAPI.");
    case 0x80040251:
      throw EOSSupportErr(
          u"DAPI requires that the latest version of Windows 2000 Service Pack 4 must be applied to this machine.");
    case 0x80070006:
      throw EHandleErr();
    case 0x80070057:
      throw EArgErr();
    default: {
      char text[32];
      // The text is 24 characters plus its terminator, so it fits the 32 bytes.
      std::snprintf(text, sizeof text, "Device error 0x%08X.", static_cast<unsigned>(code));
      throw EUSBErr(Platform::FromUtf8(text));
    }
  }
}
