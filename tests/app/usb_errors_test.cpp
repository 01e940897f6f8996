// Failure codes of the device API become exceptions with fixed English texts; no failure code
// passes as success.
#include "app/device/usb_errors.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace {

// One row pairs a raw result code with the exact exception class and message that CheckDapiResult
// must raise for it.
struct Case {
  std::uint32_t code;
  // A type_info cannot be copied, and typeid's objects live until the program ends, so the row
  // holds a reference.
  const std::type_info& type;
  std::u16string text;
};

TEST(CheckDapiResult, ListedCodesRaiseTheirExceptionWithItsText) {
  const Case cases[] = {
      {0x80040210, typeid(ECommErr), u"General communications error."},
      {0x80040231, typeid(EDataErr), u"Data not found."},
      {0x80040240, typeid(EBufferErr), u"Buffer is too small."},
      {0x80040241, typeid(ECommandErr), u"Command is not supported by this version of DAPI."},
      {0x80040250, typeid(EOSSupportErr), u"The operating system is not supported by DAPI."},
      {0x80040251, typeid(EOSSupportErr),
       u"DAPI requires that the latest version of Windows 2000 Service Pack 4 must be applied to this machine."},
      {0x80070006, typeid(EHandleErr), u"The device handle is not valid."},
      {0x80070057, typeid(EArgErr), u"Invalid arguments."},
      // Not in the table, yet failures all the same.
      {0x80004005, typeid(EUSBErr), u"Device error 0x80004005."},
      {0x80070005, typeid(EUSBErr), u"Device error 0x80070005."},
      {0xFFFFFFFF, typeid(EUSBErr), u"Device error 0xFFFFFFFF."},
  };
  for (const Case& c : cases) {
    try {
      CheckDapiResult(U3::HResult(c.code));
      // ADD_FAILURE lets the loop go on to the remaining codes, and the hex output names the one
      // that slipped through.
      ADD_FAILURE() << std::hex << c.code << " passed silently";
    } catch (const EUSBErr& error) {
      // The handler catches the base by reference, so typeid names the class really thrown. A
      // plain EUSBErr for 0x80040210 would be caught here and still fail.
      EXPECT_EQ(typeid(error), c.type) << std::hex << c.code;
      EXPECT_EQ(error.Message, c.text) << std::hex << c.code;
    }
  }
}

TEST(CheckDapiResult, SuccessCodesPassSilently) {
  // The top bit decides, not being nonzero: 1 succeeds, and so does 0x7FFFFFFF, the largest code
  // with that bit clear.
  for (std::uint32_t code : {0u, 1u, 0x7FFFFFFFu}) EXPECT_NO_THROW(CheckDapiResult(U3::HResult(code))) << code;
  EXPECT_EQ(EPrivateErr().Message, u"No private area found!");
}

}  // namespace
