/*
 * Turns lines of text into changes of the shared device table and into callback calls, on one
 * thread per registration. Start opens the FIFO and a wake pipe and launches Core::Run, which
 * sleeps in poll until either has bytes, then takes posted commands first and FIFO lines after
 * them. Execute edits the table under StateLock and hands back an event, which Run delivers once
 * that lock is released. The thread shares ownership of Core, so the state outlives a watcher
 * destroyed from inside its own callback. Post and Stop both reach the sleeping thread through the
 * pipe, so Start must have succeeded first.
 */
#include "platform/u3/control_watcher.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/u3/simulator_state.h"

namespace U3::Sim {

namespace {

struct Event {
  DEVICE_HANDLE device;
  std::uint32_t number;
};

void Report(const std::string& folder, const std::string& what) {
  std::fprintf(stderr, "U3 simulator (%s): %s\n", folder.c_str(), what.c_str());
}

}  // namespace

struct ControlWatcher::Core {
  // The constructor sets these four before the thread exists and nothing changes them later, so
  // the thread reads them without a lock.
  std::string folder;
  HCALLBACK registration;
  DapiCallback callback;
  void* context;
  int fifo = -1;
  int wakeRead = -1;
  int wakeWrite = -1;
  std::atomic<bool> stopping{false};
  std::mutex postedLock;
  std::vector<std::string> posted;
  std::thread thread;

  // Descriptors still at -1 were not opened, which lets Start return at any failure and leave the
  // closing to this.
  ~Core() {
    for (int fd : {fifo, wakeRead, wakeWrite})
      if (fd >= 0) ::close(fd);
  }

  void Wake() const {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(wakeWrite, &byte, 1);  // a full pipe is awake already
  }

  void Run() {
    // Kept across rounds, because a read may end in the middle of a line.
    std::string pending;
    bool discarding = false;  // the rest of a line that was too long
    while (!stopping) {
      pollfd watched[2] = {{fifo, POLLIN, 0}, {wakeRead, POLLIN, 0}};
      if (::poll(watched, 2, -1) < 0 && errno != EINTR) {
        Report(folder, "the control FIFO cannot be watched");
        return;
      }
      char buffer[4096];
      // The pipe is drained before the queue is taken. In the other order a command posted between
      // the two steps could lose its wake byte and lie there until the next wake.
      while (::read(wakeRead, buffer, sizeof buffer) > 0) {
      }
      std::vector<std::string> commands;
      {
        std::lock_guard lock(postedLock);
        commands.swap(posted);
      }
      for (ssize_t got; (got = ::read(fifo, buffer, sizeof buffer)) > 0;) {
        for (ssize_t i = 0; i < got; ++i) {
          if (buffer[i] == '\n') {
            if (!discarding) commands.push_back(std::move(pending));
            pending.clear();
            discarding = false;
          } else if (pending.size() == kMaxCommandLength) {
            // A command of exactly kMaxCommandLength bytes still passes; one byte more lands here.
            // pending then stays empty up to the line break, so a long line is reported once.
            Report(folder, "a command longer than " + std::to_string(kMaxCommandLength) + " bytes is dropped");
            pending.clear();
            discarding = true;
          } else if (!discarding) {
            pending.push_back(buffer[i]);
          }
        }
      }
      for (const std::string& command : commands) {
        // Tested before every command, so a callback that stops the watcher also drops the rest of
        // this batch.
        if (stopping) return;
        if (const auto event = Execute(command)) callback(event->device, event->number, context);
      }
    }
  }

  std::optional<Event> Execute(std::string_view command) {
    if (!command.empty() && command.back() == '\r') command.remove_suffix(1);
    const auto space = command.find(' ');
    const std::string_view verb = command.substr(0, space);
    const std::string_view argument = space == std::string_view::npos ? std::string_view() : command.substr(space + 1);
    if (verb == "fail") {
      const auto gap = argument.find(' ');
      const std::string code(gap == std::string_view::npos ? std::string_view() : argument.substr(gap + 1));
      char* end = nullptr;
      errno = 0;
      // Base 0 takes decimal, 0x hex and leading-zero octal. errno catches numbers too big for the
      // type, and the comparison below those above 32 bits.
      const unsigned long long value = std::strtoull(code.c_str(), &end, 0);
      if (code.empty() || *end != '\0' || errno != 0 || value > 0xffffffffull ||
          !InjectFailure(argument.substr(0, gap), HResult(static_cast<std::uint32_t>(value))))
        Report(folder, "bad command: " + std::string(command));
      return std::nullopt;
    }
    const std::string name(argument);
    if (!IsValidDeviceName(name)) {
      Report(folder, "bad command: " + std::string(command));
      return std::nullopt;
    }
    if (verb == "connect") return Connect(name);
    if (verb == "disconnect") return Find(name, kEventDeviceDisconnect, true);
    if (verb == "update") return Find(name, kEventDeviceUpdate, false);
    Report(folder, "unknown command: " + std::string(command));
    return std::nullopt;
  }

  std::optional<Event> Connect(const std::string& name) {
    std::string error;
    // Read before the lock is taken, so that API calls needing the table do not wait for it. The
    // description is checked here but not kept.
    const auto description = ReadDescription(folder, name, &error);
    if (!description) {
      Report(folder, "device " + name + " refused: " + error);
      return std::nullopt;
    }
    if (description->serial.empty()) {
      Report(folder, "device " + name + " refused: its serial number is empty");
      return std::nullopt;
    }
    std::lock_guard lock(StateLock());
    State& state = TheState();
    for (const auto& [handle, device] : state.devices) {
      if (device.owner == registration && device.name == name) {
        Report(folder, "device " + name + " is connected already");
        return std::nullopt;
      }
    }
    // A device that comes back gets a new handle, so its old one does not reach it.
    const DEVICE_HANDLE handle = ++state.lastHandle;
    state.devices[handle] = PluggedDevice{folder, name, registration, false};
    return Event{handle, kEventDeviceConnect};
  }

  std::optional<Event> Find(const std::string& name, std::uint32_t event, bool unplug) {
    std::lock_guard lock(StateLock());
    State& state = TheState();
    for (auto it = state.devices.begin(); it != state.devices.end(); ++it) {
      if (it->second.owner == registration && it->second.name == name) {
        const DEVICE_HANDLE handle = it->first;
        // Erased before the callback hears of it: inside a disconnect callback the handle is
        // already unknown. The handle is copied first because it->first dies with the entry.
        if (unplug) state.devices.erase(it);
        return Event{handle, event};
      }
    }
    Report(folder, "device " + name + " is not connected");
    return std::nullopt;
  }
};

ControlWatcher::ControlWatcher(std::string folder, HCALLBACK registration, DapiCallback callback, void* context)
    : core_(std::make_shared<Core>()) {
  core_->folder = std::move(folder);
  core_->registration = registration;
  core_->callback = callback;
  core_->context = context;
}

ControlWatcher::~ControlWatcher() { Stop(); }

int ControlWatcher::Start() {
  const std::string path = core_->folder + "/" + kControlFifoName;
  // Opened for writing too, so that the FIFO never reads as ended between two writers.
  core_->fifo = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
  if (core_->fifo < 0) return errno;
  struct stat status {};
  if (::fstat(core_->fifo, &status) != 0) return errno;
  if (!S_ISFIFO(status.st_mode)) return EINVAL;
  int wake[2];
  // Non-blocking at both ends: the drain loop in Run must end on an empty pipe, and Wake must not
  // hang on a full one.
  if (::pipe2(wake, O_NONBLOCK | O_CLOEXEC) != 0) return errno;
  core_->wakeRead = wake[0];
  core_->wakeWrite = wake[1];
  try {
    core_->thread = std::thread([core = core_] { core->Run(); });
  } catch (const std::system_error& error) {
    return error.code().value();
  }
  return 0;
}

void ControlWatcher::Post(std::string command) {
  {
    std::lock_guard lock(core_->postedLock);
    core_->posted.push_back(std::move(command));
  }
  // Woken after the push, so the thread finds the command when the byte rouses it.
  core_->Wake();
}

void ControlWatcher::Stop() {
  // True of a watcher that did not start or was stopped before, so the destructor may call this
  // again.
  if (!core_->thread.joinable()) return;
  core_->stopping = true;
  core_->Wake();
  if (core_->thread.get_id() == std::this_thread::get_id())
    core_->thread.detach();  // the thread holds the core until it ends
  else
    core_->thread.join();
}

}  // namespace U3::Sim
