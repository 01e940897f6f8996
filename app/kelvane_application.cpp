/*
 * Turns process-wide services into results the program can act on. The static methods map the
 * outcome of the core dump switch and of the instance lock to a number, an enum or a box. For quit
 * signals, WatchQuitSignals ties a socket notifier to a descriptor, and its activation runs
 * ReadRequests, which hands the waiting requests to handler_; this needs a running event loop.
 */
#include "app/kelvane_application.h"

#include <QSocketNotifier>

#include "platform/process/instance_lock.h"
#include "platform/process/process_hardening.h"
#include "platform/process/quit_signals.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

TKelvaneApplication::TKelvaneApplication(QObject* owner) : QObject(owner) {}

TKelvaneApplication::~TKelvaneApplication() = default;

int TKelvaneApplication::HardenProcess() { return Platform::DisableCoreDumps(); }

TKelvaneApplication::InstanceOutcome TKelvaneApplication::TakeInstanceLock(QString& error) {
  const Platform::InstanceLock lock = Platform::TakeApplicationLock();
  switch (lock.outcome) {
    case Platform::LockOutcome::Acquired:
      return InstanceOutcome::Alone;
    case Platform::LockOutcome::HeldElsewhere:
      return InstanceOutcome::AnotherCopyRuns;
    case Platform::LockOutcome::Failed:
      break;
  }
  // Only the failed outcome gets here, so error keeps the caller's text in the other two cases.
  error = QString::fromStdString(lock.path) + QStringLiteral(": ") + QString::fromStdString(lock.error);
  return InstanceOutcome::LockFailed;
}

void TKelvaneApplication::ShowLockFailure(const QString& error) {
  const QString text =
      Translation::Translate("Tarvix(tm) Kelvane cannot make sure that it runs only once:\n%s").replace("%s", error);
  WideMessageDlg(text, DialogType::Error, DialogButton::OK, 0);
}

bool TKelvaneApplication::WatchQuitSignals(QuitHandler handler) {
  const int descriptor = Platform::InstallQuitSignals();
  if (descriptor < 0) {
    return false;
  }
  // The handler is stored only after the signals are installed, so a failed call leaves an earlier
  // handler and notifier in place. The old notifier goes before the new one, as two must not watch
  // one descriptor for reading.
  handler_ = std::move(handler);
  delete notifier_;
  notifier_ = new QSocketNotifier(descriptor, QSocketNotifier::Read, this);
  ConnectHandler(notifier_, &QSocketNotifier::activated, this, [this] { ReadRequests(); });
  return true;
}

void TKelvaneApplication::ReadRequests() {
  // One activation can stand for several signals, so requests are read until None; without a
  // handler they are still used up.
  for (;;) {
    const Platform::QuitRequest request = Platform::ReadQuitRequest();
    if (request == Platform::QuitRequest::None) {
      return;
    }
    if (handler_) {
      handler_(request == Platform::QuitRequest::EndAtOnce);
    }
  }
}
