#pragma once
// The errors of the U3 device API: each failure code becomes an exception with a fixed English
// text, which is shown as it is, never translated.
#include <cstdint>

#include "platform/u3/dapi.h"
#include "platform/wide_exception.h"

class EUSBErr : public EWideException {
 public:
  using EWideException::EWideException;
};

class ECommErr : public EUSBErr {
 public:
  ECommErr() : EUSBErr(u"General communications error.") {}
};

class EDataErr : public EUSBErr {
 public:
  EDataErr() : EUSBErr(u"Data not found.") {}
};

class EBufferErr : public EUSBErr {
 public:
  EBufferErr() : EUSBErr(u"Buffer is too small.") {}
};

class ECommandErr : public EUSBErr {
 public:
  ECommandErr() : EUSBErr(u"Command is not supported by this version of DAPI.") {}
};

// Raised with one of two texts: the system is not supported at all, or lacks its service pack.
class EOSSupportErr : public EUSBErr {
 public:
  using EUSBErr::EUSBErr;
};

class EHandleErr : public EUSBErr {
 public:
  EHandleErr() : EUSBErr(u"The device handle is not valid.") {}
};

class EArgErr : public EUSBErr {
 public:
  EArgErr() : EUSBErr(u"Invalid arguments.") {}
};

class EPrivateErr : public EUSBErr {
 public:
  EPrivateErr() : EUSBErr(u"No private area found!") {}
};

// Returns for success codes (top bit clear). A listed failure code raises its exception; any
// other failure code raises an EUSBErr naming the code, "Device error 0x80004005.", so that no
// failure passes as success.
void CheckDapiResult(U3::HRESULT code);
