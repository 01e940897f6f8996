#pragma once
// Requests to quit that come as signals, turned into bytes on a pipe whose read end the window
// layer watches, so that the request is handled on the user-interface thread:
//   SIGTERM, SIGINT, SIGHUP  cancel the running operation, then close without asking
//   SIGUSR1                  end at once
namespace Platform {

enum class QuitRequest { None, CancelThenClose, EndAtOnce };

// Installs the handlers (once; later calls answer the same descriptor). The descriptor turns
// readable when a request waits; -1 with errno on failure.
int InstallQuitSignals();

// The oldest request that waits, None when none does. Never blocks.
QuitRequest ReadQuitRequest();

}  // namespace Platform
