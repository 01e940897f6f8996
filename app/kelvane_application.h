#pragma once
// The process around the main window: it keeps decrypted data out of core files, makes sure
// one copy runs per user, and turns quit signals into quit requests on the user-interface
// thread.
//
// Promises:
// - HardenProcess runs before anything secret is read; a failure is reported, never ignored.
// - A second copy of the user ends silently; a lock that cannot be taken at all is said in a
//   box and the program stops: it never runs as if it were alone.
// - Quit signals reach the handler on the user-interface thread, one call per signal, in order.
#include <QObject>
#include <functional>

class QSocketNotifier;

class TKelvaneApplication : public QObject {
  Q_OBJECT
 public:
  enum class InstanceOutcome { Alone, AnotherCopyRuns, LockFailed };
  // atOnce: end the process now; otherwise cancel the running operation and close.
  using QuitHandler = std::function<void(bool atOnce)>;

  explicit TKelvaneApplication(QObject* owner = nullptr);
  ~TKelvaneApplication() override;

  // Core dumps off and the process non-dumpable: 0, or the errno of the step that failed.
  static int HardenProcess();
  // Takes the per-user lock "KelvaneAppMutex", held until the process ends; on LockFailed the
  // reason is in error.
  static InstanceOutcome TakeInstanceLock(QString& error);
  // Shows why the lock could not be taken.
  static void ShowLockFailure(const QString& error);

  // Watches the quit signals; false when they cannot be installed.
  bool WatchQuitSignals(QuitHandler handler);

 private:
  void ReadRequests();

  QSocketNotifier* notifier_ = nullptr;
  QuitHandler handler_;
};
