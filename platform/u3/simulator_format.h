#pragma once
// The simulated devices of the U3 device API (u3/dapi.h) and the files that describe them.
//
// Device folder: the connection string names it. It holds
//   control            a FIFO; each line written to it is one command (below)
//   <name>.device      the description of the device <name>
//   <name>.cookies/    the device's cookies: <hex key 1>/<hex key 2>.text (UTF-8) or .bin
// A device name is 1 to 64 of the letters A-Z a-z, the digits, '.', '_' and '-', not starting
// with '.'. Keys of cookies are hex-encoded UTF-8, so any key names a safe file.
//
// Commands of the control FIFO, one per line (LF-terminated, at most 512 bytes):
//   connect <name>     reads <name>.device and plugs the device in: a new device handle and a
//                      connect event. A description that does not parse, or whose serial number
//                      is empty, is refused: no handle, no event, a line on standard error.
//   disconnect <name>  pulls the device: its handle is no longer valid; a disconnect event.
//   update <name>      an update event; queries read the description afresh anyway.
//   fail <function> <hresult>
//                      the next call of the dapi function (its full name) answers the code
//                      (hexadecimal with 0x, or decimal) without doing anything.
// Commands written before the program registers wait in the FIFO as long as a writer or
// reader keeps it open; the launcher keeps it open for the program that it starts.
//
// Description: UTF-8 text of "key = value" lines; blank lines and lines starting with '#' are
// skipped. Every key but "domain" at most once; an unknown key, a repeated key, a bad number
// or a value too long for its record field makes the whole description invalid.
//   serial = <text>            the serial number, up to 266 units (required; empty = refused)
//   string2 = <text>           second information string, up to 9 units
//   string3 = <text>           third information string, up to 17 units
//   string4 = <text>           fourth information string, up to 8 units
//   value = <number>           the 64-bit information value
//   capabilities = <n> ...     capability numbers 0 to 31 the device has, each once
//   domain = <flags> <size> <name>
//                              up to 16 domains in this order; flags 32-bit, size 64-bit, the
//                              name (the rest of the line, up to 263 units) is not empty. The
//                              name of the data domain (flag 0x200) is the folder of the
//                              device's documents (U3_DEVICE_DOCUMENT_PATH of a launch).
//   private-area = available | unavailable
//   private-password = <text>  the password that opens the private area
// Numbers are decimal or hexadecimal with 0x.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/u3/dapi.h"

namespace U3 {

inline constexpr const char* kControlFifoName = "control";
inline constexpr const char* kDescriptionSuffix = ".device";
inline constexpr const char* kCookiesSuffix = ".cookies";
inline constexpr unsigned kMaxDomains = 16;
inline constexpr unsigned kMaxCommandLength = 512;

struct DomainDescription {
  std::uint32_t flags = 0;
  std::uint64_t size = 0;
  std::u16string name;
};

struct DeviceDescription {
  std::u16string serial;
  std::u16string string2;
  std::u16string string3;
  std::u16string string4;
  std::uint64_t value = 0;
  std::uint32_t capabilities = 0;  // bit n: capability n
  std::vector<DomainDescription> domains;
  bool privateAreaAvailable = false;
  std::u16string privatePassword;
};

// The description, or none with the reason (line number and what is wrong) in *error.
std::optional<DeviceDescription> ParseDeviceDescription(std::string_view text, std::string* error);

bool IsValidDeviceName(std::string_view name);

// Makes the device folder (and the folders above it) and its control FIFO where missing.
// 0, or the errno of the failure.
int CreateDeviceFolder(const std::string& folder);

// Writes one command line to the folder's control FIFO without waiting. 0, or the errno:
// ENXIO when nobody reads the FIFO, EINVAL for a line too long or holding a line break.
int SendControlCommand(const std::string& folder, std::string_view command);

// The next call of the named dapi function answers the code; false for an unknown name.
bool InjectFailure(std::string_view function, HRESULT code);

}  // namespace U3
