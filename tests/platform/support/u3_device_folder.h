#pragma once
// A device folder of the simulated U3 device API in a fresh temporary folder, with a session
// registered on it that records every event and the thread it came on.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/u3/dapi.h"
#include "platform/u3/simulator_format.h"

struct RecordedEvent {
  U3::DEVICE_HANDLE device;
  std::uint32_t number;
  std::thread::id thread;
};

class U3DeviceFolder {
 public:
  U3DeviceFolder();
  ~U3DeviceFolder();

  const std::string& Path() const { return path_; }
  void WriteDescription(const std::string& name, const std::string& text) const;
  // A description with serial, strings, value, capabilities 0 and 3 and three domains.
  static std::string SampleDescription(const std::string& serial = "0123ABCD");

  // Keeps the FIFO open, as the launcher does, so that commands wait in it for a registration.
  void HoldFifoOpen();

  // Sends a command line through the FIFO; fails the test when it cannot be written.
  void Send(const std::string& command) const;

 private:
  std::string path_;
  int holder_ = -1;
};

// One session with one registration on a folder, recording events.
class RecordingSession {
 public:
  explicit RecordingSession(const std::string& folder);
  ~RecordingSession();

  U3::HRESULT RegisterResult() const { return registerResult_; }
  // The next event, or none after the time-out.
  std::optional<RecordedEvent> NextEvent(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  void Destroy();

 private:
  static void Callback(U3::DEVICE_HANDLE device, std::uint32_t event, void* context);

  U3::HSESSION session_ = 0;
  bool alive_ = false;
  U3::HRESULT registerResult_ = U3::S_OK;
  std::mutex lock_;
  std::condition_variable arrived_;
  std::deque<RecordedEvent> events_;
};
