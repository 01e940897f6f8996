// Device information, capabilities, domains, the private area and eject of the simulated
// device API; each query reads the device's description afresh.
#include <cstring>

#include "platform/u3/dapi.h"
#include "platform/u3/dapi_records.h"
#include "platform/u3/simulator_state.h"

using namespace U3;
using namespace U3::Sim;

namespace {

// Finds the first domain that has the private flag and exactly this name. The result points into
// the description, so it is good only as long as that object; name must not be null.
const DomainDescription* PrivateDomain(const DeviceDescription& device, const char16_t* name) {
  for (const DomainDescription& domain : device.domains)
    if ((domain.flags & kDomainFlagPrivate) && domain.name == name) return &domain;
  return nullptr;
}

}  // namespace

HRESULT dapiQueryDeviceInformation(DEVICE_HANDLE device, unsigned char* record) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!record) return E_INVALID_ARG;
  PluggedDevice plugged;
  DeviceDescription description;
  if (const HRESULT result = LoadDevice(device, plugged, description); Failed(result)) return result;
  // Cleared first because PutWideString writes just the text and its NUL, and nothing at all when
  // the text is too long. Such a field then reads as an empty string.
  std::memset(record, 0, kDeviceInfoSize);
  PutWideString(record, kDeviceInfoSerial, kDeviceInfoString2, description.serial);
  PutWideString(record, kDeviceInfoString2, kDeviceInfoString3, description.string2);
  PutWideString(record, kDeviceInfoString3, kDeviceInfoString4, description.string3);
  // The tightest field: 590 to 608 is 18 bytes, which hold 8 units and the NUL.
  PutWideString(record, kDeviceInfoString4, kDeviceInfoValue, description.string4);
  PutU64(record, kDeviceInfoValue, description.value);
  return S_OK;
}

HRESULT dapiQueryDeviceCapability(DEVICE_HANDLE device, std::uint32_t capability) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  PluggedDevice plugged;
  DeviceDescription description;
  if (const HRESULT result = LoadDevice(device, plugged, description); Failed(result)) return result;
  // Bits are numbered 0 to 31. The device is looked up first, so an unknown handle is reported
  // before a bad number.
  if (capability > 31) return E_INVALID_ARG;
  // With capabilities 0x5, number 2 shifts to 1 and gives S_OK, number 1 shifts to 2 and gives
  // S_FALSE.
  return (description.capabilities >> capability) & 1 ? S_OK : S_FALSE;
}

HRESULT dapiQueryDomainInformation(DEVICE_HANDLE device, unsigned char* records, std::uint16_t* count) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!count) return E_INVALID_ARG;
  PluggedDevice plugged;
  DeviceDescription description;
  if (const HRESULT result = LoadDevice(device, plugged, description); Failed(result)) return result;
  const auto needed = static_cast<std::uint16_t>(description.domains.size());
  if (!records) {
    *count = needed;
    return S_OK;
  }
  // Nothing is written to a short array; the caller learns the count and can call again.
  if (*count < needed) {
    *count = needed;
    return E_BUFFER_TOO_SMALL;
  }
  // Clears the caller's whole array, not just the records in use: with room for 4 and 2 domains, 4
  // * 544 = 2176 bytes are zeroed, two records are filled and the count becomes 2.
  std::memset(records, 0, std::size_t{*count} * kDomainInfoSize);
  for (std::size_t i = 0; i < needed; ++i) {
    unsigned char* record = records + i * kDomainInfoSize;
    const DomainDescription& domain = description.domains[i];
    PutWideString(record, kDomainInfoName, kDomainInfoSizeField, domain.name);
    PutU64(record, kDomainInfoSizeField, domain.size);
    PutU32(record, kDomainInfoFlags, domain.flags);
  }
  *count = needed;
  return S_OK;
}

HRESULT dapiGetPrivateAreaInfo(DEVICE_HANDLE device, const char16_t* domainName, unsigned char* info) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!domainName || !info) return E_INVALID_ARG;
  PluggedDevice plugged;
  DeviceDescription description;
  if (const HRESULT result = LoadDevice(device, plugged, description); Failed(result)) return result;
  const DomainDescription* domain = PrivateDomain(description, domainName);
  if (!domain) return E_DATA_NOT_FOUND;
  std::memset(info, 0, kPrivateAreaInfoSize);
  PutU64(info, kPrivateAreaInfoValue, domain->size);
  std::uint32_t state = 0;
  if (description.privateAreaAvailable) state |= kPrivateAreaAvailable;
  // The login is kept in the device table, the rest comes from the description. Both bits together
  // give 3.
  if (plugged.loggedIn) state |= kPrivateAreaLoggedIn;
  PutU32(info, kPrivateAreaInfoState, state);
  return S_OK;
}

HRESULT dapiLoginPrivateArea(DEVICE_HANDLE device, const char16_t* domainName, const char16_t* password,
                             std::uint32_t /*reserved*/) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!domainName || !password) return E_INVALID_ARG;
  PluggedDevice plugged;
  DeviceDescription description;
  if (const HRESULT result = LoadDevice(device, plugged, description); Failed(result)) return result;
  const DomainDescription* domain = PrivateDomain(description, domainName);
  // Checked before the password, so E_ACCESS_DENIED is answered only for an area that could be
  // opened.
  if (!domain || !description.privateAreaAvailable || (domain->flags & kDomainFlagUnavailable)) return E_DATA_NOT_FOUND;
  if (description.privatePassword != password) return E_ACCESS_DENIED;
  // plugged is a local object, so the login has to be set in the table itself. The handle is
  // looked up again because the device may have gone since LoadDevice.
  std::lock_guard lock(StateLock());
  const auto it = TheState().devices.find(device);
  if (it == TheState().devices.end()) return E_INVALID_HANDLE;  // pulled meanwhile
  it->second.loggedIn = true;
  return S_OK;
}

HRESULT dapiEjectDevice(DEVICE_HANDLE device) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  // Held across Post, which cannot deadlock: Post takes just the queue's lock, and the watcher
  // thread lets go of that one before it asks for this one. S_OK means the command is queued; the
  // device stays in the table until the thread runs it.
  std::lock_guard lock(StateLock());
  State& state = TheState();
  const auto it = state.devices.find(device);
  if (it == state.devices.end()) return E_INVALID_HANDLE;
  const auto registration = state.registrations.find(it->second.owner);
  // Happens while dapiDestroySession is at work: it removes the registrations first and their
  // devices after the threads have stopped.
  if (registration == state.registrations.end()) return E_INVALID_HANDLE;
  // The disconnect comes on the library's thread, like a device pulled out.
  registration->second.watcher->Post("disconnect " + it->second.name);
  return S_OK;
}
