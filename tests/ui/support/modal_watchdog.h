#pragma once
// Keeps a window test from hanging on a modal window nobody drives: while it lives it looks at
// the active modal window every few milliseconds, and one run by exec() that no WhenModalShown
// step is waiting for fails the running test with its caption and is closed (rejected, for a
// dialog), so that the exec() returns.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class ModalWatchdog : public QObject {
 public:
  ModalWatchdog();
  ModalWatchdog(const ModalWatchdog&) = delete;
  ModalWatchdog& operator=(const ModalWatchdog&) = delete;

  // Counts the modal windows a test step is waiting for; while one is, the watchdog keeps still.
  static int& ExpectedModals();

 private:
  void Look();

  QTimer timer_;
  // The unexpected modal window of the last look: closed when it is still there at the next.
  QPointer<QWidget> suspect_;
};

// Marks a modal window that the test runs itself and ends by other means (a timer, a device
// event): the watchdog keeps still while the guard lives.
class ExpectedModal {
 public:
  ExpectedModal() { ++ModalWatchdog::ExpectedModals(); }
  ~ExpectedModal() { --ModalWatchdog::ExpectedModals(); }
  ExpectedModal(const ExpectedModal&) = delete;
  ExpectedModal& operator=(const ExpectedModal&) = delete;
};
