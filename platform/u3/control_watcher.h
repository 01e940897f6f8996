#pragma once
// The thread of one callback registration: it reads command lines from the device folder's
// control FIFO (and requests of the library itself, such as an eject), changes the plugged
// devices accordingly and calls the callback with each event.
#include <memory>
#include <string>

#include "platform/u3/dapi.h"

namespace U3::Sim {

class ControlWatcher {
 public:
  ControlWatcher(std::string folder, HCALLBACK registration, DapiCallback callback, void* context);
  ~ControlWatcher();  // stops the thread
  ControlWatcher(const ControlWatcher&) = delete;
  ControlWatcher& operator=(const ControlWatcher&) = delete;

  // Opens the FIFO and starts the thread; 0, or the errno of the failure.
  int Start();
  // Runs a command on the thread, as if it had come through the FIFO.
  void Post(std::string command);
  // Ends the thread and waits for it, unless called from it: then it ends once the running
  // callback returns.
  void Stop();

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace U3::Sim
