#include "ui/support/modal_watchdog.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QThread>

namespace {

constexpr int kLookIntervalMs = 50;

}  // namespace

ModalWatchdog::ModalWatchdog() {
  connect(&timer_, &QTimer::timeout, this, &ModalWatchdog::Look);
  timer_.start(kLookIntervalMs);
}

int& ModalWatchdog::ExpectedModals() {
  static int expected = 0;
  return expected;
}

void ModalWatchdog::Look() {
  QWidget* modal = QApplication::activeModalWidget();
  // Only a window run by exec() holds the test up: a modal window merely shown (a progress
  // window while the test's operation runs and lets events through) is the test's own business.
  const bool blocking = QThread::currentThread()->loopLevel() > 0;
  if (!modal || !blocking || ExpectedModals() > 0) {
    suspect_ = nullptr;
    return;
  }
  // Seen twice in a row: a step queued for it has had its turn.
  if (suspect_ != modal) {
    suspect_ = modal;
    return;
  }
  suspect_ = nullptr;
  ADD_FAILURE() << "Unexpected modal window: \"" << modal->windowTitle().toStdString() << "\"";
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    dialog->reject();
  } else {
    modal->close();
  }
}
