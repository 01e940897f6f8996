/*
 * Holds the single State of the simulated API and its lock, both built on first use. InjectFailure
 * queues codes under a function's name and TakeFault hands them out oldest first, one per call.
 * LoadDevice combines the stored record of a handle with a fresh parse of its description file.
 */
#include "platform/u3/simulator_state.h"

#include <array>
#include <fstream>

namespace U3 {

namespace {

constexpr std::array<std::string_view, 14> kFunctions = {
    "dapiCreateSession",          "dapiRegisterCallback",      "dapiDestroySession",
    "dapiQueryDeviceInformation", "dapiQueryDeviceCapability", "dapiQueryDomainInformation",
    "dapiGetPrivateAreaInfo",     "dapiLoginPrivateArea",      "dapiEjectDevice",
    "dapiReadTextCookie",         "dapiWriteTextCookie",       "dapiReadBinaryCookie",
    "dapiWriteBinaryCookie",      "dapiDeleteCookie"};

// One byte more than the parser accepts, so a larger file arrives as 65537 bytes and is refused as
// too large instead of being cut silently.
constexpr std::streamsize kMaxDescriptionRead = 64 * 1024 + 1;

}  // namespace

bool InjectFailure(std::string_view function, HRESULT code) {
  bool known = false;
  for (std::string_view name : kFunctions) known = known || name == function;
  if (!known) return false;
  std::lock_guard lock(Sim::StateLock());
  Sim::TheState().faults[std::string(function)].push_back(code);
  return true;
}

namespace Sim {

std::mutex& StateLock() {
  static std::mutex lock;
  return lock;
}

State& TheState() {
  static State state;
  return state;
}

std::optional<HRESULT> TakeFault(std::string_view function) {
  std::lock_guard lock(StateLock());
  auto& faults = TheState().faults;
  const auto it = faults.find(function);
  // A queue that has run empty stays in the map, so finding the name is not enough.
  if (it == faults.end() || it->second.empty()) return std::nullopt;
  const HRESULT code = it->second.front();
  it->second.pop_front();
  return code;
}

std::optional<DeviceDescription> ReadDescription(const std::string& folder, const std::string& name,
                                                 std::string* error) {
  std::ifstream file(folder + "/" + name + kDescriptionSuffix, std::ios::binary);
  if (!file) {
    if (error) *error = "its description cannot be read";
    return std::nullopt;
  }
  std::string text(kMaxDescriptionRead, '\0');
  file.read(text.data(), kMaxDescriptionRead);
  // Reading a file shorter than the buffer sets the end and fail bits, which is normal here; only
  // bad() means a read error, and gcount gives the real length.
  if (file.bad()) {
    if (error) *error = "its description cannot be read";
    return std::nullopt;
  }
  text.resize(static_cast<std::size_t>(file.gcount()));
  return ParseDeviceDescription(text, error);
}

HRESULT LoadDevice(DEVICE_HANDLE handle, PluggedDevice& plugged, DeviceDescription& description) {
  {
    // The lock covers only the copying of the record, so no file is read while it is held. The
    // caller's copy outlives an unplugging, but changes to it do not reach the State.
    std::lock_guard lock(StateLock());
    const auto& devices = TheState().devices;
    const auto it = devices.find(handle);
    if (it == devices.end()) return E_INVALID_HANDLE;
    plugged = it->second;
  }
  auto read = ReadDescription(plugged.folder, plugged.name, nullptr);
  if (!read) return E_COMM;
  description = std::move(*read);
  return S_OK;
}

}  // namespace Sim

}  // namespace U3
