/*
 * Gives tests a temporary device folder and a session that listens to it. Commands go into the
 * folder's FIFO, and the library answers by calling back on a thread of its own. The callback
 * appends each event to a queue under a mutex, and NextEvent takes them out in the same order on
 * the test's thread. Sending needs someone at the reading end first, either HoldFifoOpen or a
 * registered session.
 */
#include "platform/support/u3_device_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

U3DeviceFolder::U3DeviceFolder() {
  std::string pattern = ::testing::TempDir() + "kelvane-u3-XXXXXX";
  if (!::mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
  // The device folder sits one level below the temporary one, which is why the destructor removes
  // the parent path.
  path_ = pattern + "/device";
  EXPECT_EQ(U3::CreateDeviceFolder(path_), 0);
}

U3DeviceFolder::~U3DeviceFolder() {
  if (holder_ >= 0) ::close(holder_);
  // With an error code remove_all reports a failure instead of throwing, which would end the
  // program inside a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(path_).parent_path(), ignored);
}

void U3DeviceFolder::WriteDescription(const std::string& name, const std::string& text) const {
  std::ofstream(path_ + "/" + name + U3::kDescriptionSuffix, std::ios::binary | std::ios::trunc) << text;
}

std::string U3DeviceFolder::SampleDescription(const std::string& serial) {
  return "# a sample stick\n"
         "serial = " +
         serial +
         "\n"
         "string2 = Vendor\n"
         "string3 = Kelvane Stick\n"
         "string4 = 3.21\n"
         "value = 0x0102030405060708\n"
         "capabilities = 0 3\n"
         "domain = 0x100 16777216 Launchpad\n"
         "domain = 0x201 1073741824 /media/stick/Documents\n"
         "domain = 0x400 268435456 Private\n"
         "private-area = available\n"
         "private-password = open sesame\n";
}

void U3DeviceFolder::HoldFifoOpen() {
  // Opening for both reading and writing does not wait for a partner on Linux, and it counts as a
  // reader, so senders can open the FIFO.
  holder_ = ::open((path_ + "/" + U3::kControlFifoName).c_str(), O_RDWR | O_CLOEXEC);
  EXPECT_GE(holder_, 0);
}

void U3DeviceFolder::Send(const std::string& command) const {
  EXPECT_EQ(U3::SendControlCommand(path_, command), 0) << command;
}

RecordingSession::RecordingSession(const std::string& folder) {
  EXPECT_EQ(dapiCreateSession(&session_), U3::S_OK);
  alive_ = true;
  U3::HCALLBACK callback = 0;
  // Each byte becomes one UTF-16 unit, which is right for ASCII paths only.
  const std::u16string connection(folder.begin(), folder.end());
  registerResult_ = dapiRegisterCallback(session_, connection.c_str(), &Callback, this, &callback);
}

RecordingSession::~RecordingSession() { Destroy(); }

void RecordingSession::Destroy() {
  // The flag makes a second call harmless, as when a test calls Destroy and the destructor
  // follows.
  if (alive_) dapiDestroySession(session_);
  alive_ = false;
}

std::optional<RecordedEvent> RecordingSession::NextEvent(std::chrono::milliseconds timeout) {
  std::unique_lock lock(lock_);
  // The condition is tested before waiting too, so an event that came earlier is not missed.
  if (!arrived_.wait_for(lock, timeout, [this] { return !events_.empty(); })) return std::nullopt;
  RecordedEvent event = events_.front();
  events_.pop_front();
  return event;
}

void RecordingSession::Callback(U3::DEVICE_HANDLE device, std::uint32_t event, void* context) {
  auto* self = static_cast<RecordingSession*>(context);
  std::lock_guard lock(self->lock_);
  self->events_.push_back({device, event, std::this_thread::get_id()});
  self->arrived_.notify_all();
}
