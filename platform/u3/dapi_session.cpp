// Sessions and callback registrations of the simulated device API.
#include <cstdlib>
#include <vector>

#include "platform/u3/dapi.h"
#include "platform/u3/simulator_state.h"
#include "platform/wide_string.h"

using namespace U3;
using namespace U3::Sim;

HRESULT dapiCreateSession(HSESSION* session) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!session) return E_INVALID_ARG;
  std::lock_guard lock(StateLock());
  // Sessions, registrations and devices draw on one counter, so their handles do not coincide.
  State& state = TheState();
  *session = ++state.lastHandle;
  state.sessions.insert(*session);
  return S_OK;
}

HRESULT dapiRegisterCallback(HSESSION session, const char16_t* connectionString, DapiCallback callback, void* context,
                             HCALLBACK* callbackHandle) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  if (!callback || !callbackHandle) return E_INVALID_ARG;
  std::string folder;
  if (connectionString) {
    folder = Platform::ToUtf8(connectionString);
  } else if (const char* variable = std::getenv("U3_DAPI_CONNECT_STRING")) {
    folder = variable;
  }
  // Also reached when the string is null and the variable is unset. Trailing slashes go next
  // because folders are compared as text: "/tmp/u3/" and "/tmp/u3" must count as one.
  if (folder.empty()) return E_INVALID_ARG;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();

  HCALLBACK handle = 0;
  {
    // Held until Start has returned, so a connect command read at once waits for the finished
    // entry.
    std::lock_guard lock(StateLock());
    State& state = TheState();
    if (!state.sessions.count(session)) return E_INVALID_HANDLE;
    // Only one reader may take the commands of a folder's FIFO.
    for (const auto& [other, registration] : state.registrations)
      if (registration.folder == folder) return E_COMM;
    handle = ++state.lastHandle;
    Registration& registration = state.registrations[handle];
    registration.session = session;
    registration.folder = folder;
    registration.watcher = std::make_unique<ControlWatcher>(folder, handle, callback, context);
    if (registration.watcher->Start() != 0) {
      // Destroys the watcher too; with no thread started, its Stop returns at once.
      state.registrations.erase(handle);
      return E_COMM;
    }
  }
  *callbackHandle = handle;
  return S_OK;
}

HRESULT dapiDestroySession(HSESSION session) {
  if (const auto fault = TakeFault(__func__)) return *fault;
  std::vector<std::pair<HCALLBACK, std::unique_ptr<ControlWatcher>>> ending;
  {
    std::lock_guard lock(StateLock());
    State& state = TheState();
    if (!state.sessions.erase(session)) return E_INVALID_HANDLE;
    for (auto it = state.registrations.begin(); it != state.registrations.end();) {
      if (it->second.session == session) {
        // Moved out before the entry is erased. Destroying the watcher here would join its thread
        // under the lock, and that thread may be waiting for the same lock.
        ending.emplace_back(it->first, std::move(it->second.watcher));
        it = state.registrations.erase(it);
      } else {
        ++it;
      }
    }
  }
  // Stopped without the lock: a running callback may be calling the library.
  for (auto& [handle, watcher] : ending) watcher->Stop();
  // The devices go after the threads have stopped, since a last connect command could otherwise
  // add one behind this sweep. When called from a callback, the thread still runs but takes no
  // further command.
  std::lock_guard lock(StateLock());
  auto& devices = TheState().devices;
  for (const auto& [handle, watcher] : ending)
    std::erase_if(devices, [handle = handle](const auto& entry) { return entry.second.owner == handle; });
  return S_OK;
}
