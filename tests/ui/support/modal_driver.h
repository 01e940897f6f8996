#pragma once
// Drives a window that the code under test shows modally (exec()): the step runs on the window
// as soon as its event loop starts, and should close it. The test fails when the modal window
// is missing or of another type. Until the step has run, the modal watchdog leaves it be.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/support/modal_watchdog.h"

template <typename Window>
void WhenModalShown(std::function<void(Window&)> step) {
  ++ModalWatchdog::ExpectedModals();
  QTimer::singleShot(0, [step] {
    --ModalWatchdog::ExpectedModals();
    auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
    ASSERT_NE(window, nullptr) << "no modal " << Window::staticMetaObject.className() << " is shown";
    step(*window);
  });
}
