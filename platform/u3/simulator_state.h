#pragma once
// What the simulated device API keeps between calls: sessions, callback registrations with
// their control watchers, the plugged devices by handle, and the injected failures. One lock
// guards it; nothing calls a callback while holding it.
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "platform/u3/control_watcher.h"
#include "platform/u3/simulator_format.h"

namespace U3::Sim {

struct PluggedDevice {
  std::string folder;
  std::string name;
  HCALLBACK owner = 0;
  bool loggedIn = false;
};

struct Registration {
  HSESSION session = 0;
  std::string folder;
  std::unique_ptr<ControlWatcher> watcher;
};

struct State {
  std::uint32_t lastHandle = 0;  // sessions, callbacks and devices share one numbering
  std::set<HSESSION> sessions;
  std::map<HCALLBACK, Registration> registrations;
  std::map<DEVICE_HANDLE, PluggedDevice> devices;
  std::map<std::string, std::deque<HRESULT>, std::less<>> faults;
};

std::mutex& StateLock();
State& TheState();  // only with StateLock held

// The failure injected for the next call of the function, taken off the queue.
std::optional<HRESULT> TakeFault(std::string_view function);

// The device's record and its description read afresh: E_INVALID_HANDLE for a handle that is
// not plugged in, E_COMM for a description that no longer reads.
HRESULT LoadDevice(DEVICE_HANDLE handle, PluggedDevice& plugged, DeviceDescription& description);

// The description file of a device, parsed; none with the reason on failure.
std::optional<DeviceDescription> ReadDescription(const std::string& folder, const std::string& name,
                                                 std::string* error);

}  // namespace U3::Sim
