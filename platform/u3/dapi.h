#pragma once
// The U3 device API: sessions, device events, device information, domains, the private area,
// eject and cookies. Every call answers an HRESULT: 0 (S_OK) for success, another value below
// 0x80000000 for a success with a remark (S_FALSE: "no"), a value with the top bit set for a
// failure. This implementation simulates the devices (see u3/simulator_format.h): the
// connection string names a device folder, and what happens to the devices there is told to
// the library through that folder's control FIFO.
//
// Promises:
// - Device events reach the callback on a thread of the library, never on the caller's; the
//   events of one registration arrive in the order their commands were read.
// - No call keeps a lock while the callback runs, so the callback may call the API, even
//   dapiDestroySession.
// - Once dapiDestroySession returns, no callback of that session runs any more (unless it was
//   called from that callback itself).
// - A bad device description or a bad argument gives a failure code, never a crash.
#include <cstdint>

namespace U3 {

using HRESULT = std::int32_t;
using HSESSION = std::uint32_t;
using HCALLBACK = std::uint32_t;
using DEVICE_HANDLE = std::uint32_t;

// Called with the device handle, the event number and the context given at registration.
using DapiCallback = void (*)(DEVICE_HANDLE device, std::uint32_t event, void* context);

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;

constexpr HRESULT HResult(std::uint32_t code) { return static_cast<HRESULT>(code); }
inline constexpr HRESULT E_COMM = HResult(0x80040210);
inline constexpr HRESULT E_DATA_NOT_FOUND = HResult(0x80040231);
inline constexpr HRESULT E_BUFFER_TOO_SMALL = HResult(0x80040240);
inline constexpr HRESULT E_COMMAND_NOT_SUPPORTED = HResult(0x80040241);
inline constexpr HRESULT E_OS_NOT_SUPPORTED = HResult(0x80040250);
inline constexpr HRESULT E_OS_SERVICE_PACK = HResult(0x80040251);
inline constexpr HRESULT E_ACCESS_DENIED = HResult(0x80070005);  // wrong private-area password
inline constexpr HRESULT E_INVALID_HANDLE = HResult(0x80070006);
inline constexpr HRESULT E_INVALID_ARG = HResult(0x80070057);

constexpr bool Failed(HRESULT result) { return result < 0; }

// Event numbers passed to the callback.
inline constexpr std::uint32_t kEventDeviceConnect = 1;
inline constexpr std::uint32_t kEventDeviceDisconnect = 2;
inline constexpr std::uint32_t kEventDeviceUpdate = 3;

// Device information record, filled by dapiQueryDeviceInformation: NUL-terminated UTF-16LE
// strings at fixed offsets, each ending where the next field begins, and a 64-bit value.
inline constexpr unsigned kDeviceInfoSize = 616;
inline constexpr unsigned kDeviceInfoSerial = 0;     // the serial number, to 534
inline constexpr unsigned kDeviceInfoString2 = 534;  // to 554
inline constexpr unsigned kDeviceInfoString3 = 554;  // to 590
inline constexpr unsigned kDeviceInfoString4 = 590;  // to 608
inline constexpr unsigned kDeviceInfoValue = 608;    // 64-bit, little-endian

// Domain information record, an array of them filled by dapiQueryDomainInformation.
inline constexpr unsigned kDomainInfoSize = 544;
inline constexpr unsigned kDomainInfoName = 0;         // NUL-terminated UTF-16LE, to 528
inline constexpr unsigned kDomainInfoSizeField = 528;  // 64-bit
inline constexpr unsigned kDomainInfoFlags = 536;      // 32-bit
inline constexpr std::uint32_t kDomainFlagLaunchpad = 0x100;
inline constexpr std::uint32_t kDomainFlagData = 0x200;
inline constexpr std::uint32_t kDomainFlagPrivate = 0x400;
inline constexpr std::uint32_t kDomainFlagUnavailable = 0x40000000;

// Private-area information, filled by dapiGetPrivateAreaInfo.
inline constexpr unsigned kPrivateAreaInfoSize = 24;
inline constexpr unsigned kPrivateAreaInfoValue = 0;   // 64-bit: the size of the private area
inline constexpr unsigned kPrivateAreaInfoState = 16;  // 32-bit
inline constexpr std::uint32_t kPrivateAreaAvailable = 0x2;
inline constexpr std::uint32_t kPrivateAreaLoggedIn = 0x1;

}  // namespace U3

// The functions keep the names the device API gives them.
U3::HRESULT dapiCreateSession(U3::HSESSION* session);
// A null connection string means the folder named by U3_DAPI_CONNECT_STRING.
U3::HRESULT dapiRegisterCallback(U3::HSESSION session, const char16_t* connectionString, U3::DapiCallback callback,
                                 void* context, U3::HCALLBACK* callbackHandle);
U3::HRESULT dapiDestroySession(U3::HSESSION session);
U3::HRESULT dapiQueryDeviceInformation(U3::DEVICE_HANDLE device, unsigned char* record);
// S_OK when the device has the capability, S_FALSE when not.
U3::HRESULT dapiQueryDeviceCapability(U3::DEVICE_HANDLE device, std::uint32_t capability);
// With no array: the count. With an array of *count records: the records; E_BUFFER_TOO_SMALL
// with the count needed when the array is too short.
U3::HRESULT dapiQueryDomainInformation(U3::DEVICE_HANDLE device, unsigned char* records, std::uint16_t* count);
U3::HRESULT dapiGetPrivateAreaInfo(U3::DEVICE_HANDLE device, const char16_t* domainName, unsigned char* info);
U3::HRESULT dapiLoginPrivateArea(U3::DEVICE_HANDLE device, const char16_t* domainName, const char16_t* password,
                                 std::uint32_t reserved);
// The device leaves: its disconnect event follows on the library's thread.
U3::HRESULT dapiEjectDevice(U3::DEVICE_HANDLE device);
// Text lengths count UTF-16 units with the closing NUL, binary lengths bytes. With no buffer,
// or one too short, the call answers E_BUFFER_TOO_SMALL and the length needed; a missing
// cookie is E_DATA_NOT_FOUND.
U3::HRESULT dapiReadTextCookie(U3::DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2, char16_t* buffer,
                               std::uint32_t* length);
U3::HRESULT dapiWriteTextCookie(U3::DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2,
                                const char16_t* text);
U3::HRESULT dapiReadBinaryCookie(U3::DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2,
                                 unsigned char* buffer, std::uint32_t* length);
U3::HRESULT dapiWriteBinaryCookie(U3::DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2,
                                  const unsigned char* bytes, std::uint32_t length);
U3::HRESULT dapiDeleteCookie(U3::DEVICE_HANDLE device, const char16_t* key1, const char16_t* key2);
