/*
 * A signal handler writes one byte per signal into a pipe, and ReadQuitRequest takes the bytes out
 * one at a time in ordinary code. The handler is thus limited to an async-signal-safe write.
 * Before InstallQuitSignals has run, reading answers None.
 */
#include "platform/process/quit_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <mutex>

namespace Platform {

namespace {

constexpr char kCancelThenClose = '0';
constexpr char kEndAtOnce = '1';

int pipeRead = -1;
volatile sig_atomic_t pipeWrite = -1;

void OnSignal(int number) {
  // The interrupted code may be about to look at errno, so the write must not change it.
  const int saved = errno;
  const char request = number == SIGUSR1 ? kEndAtOnce : kCancelThenClose;
  // A full pipe already holds requests enough to close the program.
  [[maybe_unused]] const auto written = ::write(pipeWrite, &request, 1);
  errno = saved;
}

int Install() {
  int ends[2];
  // Non-blocking at both ends: the handler cannot hang on a full pipe, nor the reader on an empty
  // one.
  if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  pipeRead = ends[0];
  // Set before the handlers are installed, so that none of them runs without a pipe.
  pipeWrite = ends[1];
  struct sigaction action {};
  action.sa_handler = OnSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int number : {SIGTERM, SIGINT, SIGHUP, SIGUSR1}) {
    if (::sigaction(number, &action, nullptr) != 0) return -1;
  }
  return pipeRead;
}

}  // namespace

int InstallQuitSignals() {
  static std::once_flag once;
  static int result = -1;
  static int error = 0;
  std::call_once(once, [] {
    result = Install();
    // Kept so that later calls report the original failure, whatever errno holds by then.
    error = errno;
  });
  if (result < 0) errno = error;
  return result;
}

QuitRequest ReadQuitRequest() {
  if (pipeRead < 0) return QuitRequest::None;
  char request = 0;
  if (::read(pipeRead, &request, 1) != 1) return QuitRequest::None;
  return request == kEndAtOnce ? QuitRequest::EndAtOnce : QuitRequest::CancelThenClose;
}

}  // namespace Platform
