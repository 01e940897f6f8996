// The watchdog of window tests: a modal window nobody drives fails the test with its caption
// and is closed, while one a test step waits for is left to the step.
#include "ui/support/modal_watchdog.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>

#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"

namespace {

using ModalWatchdogTest = WindowTest;

TEST_F(ModalWatchdogTest, AnUndrivenDialogFailsWithItsCaptionAndIsClosed) {
  QDialog dialog;
  dialog.setWindowTitle(QStringLiteral("Nobody answers"));
  int result = -1;
  EXPECT_NONFATAL_FAILURE(result = dialog.exec(), "Unexpected modal window: \"Nobody answers\"");
  EXPECT_EQ(result, QDialog::Rejected);
  EXPECT_EQ(ModalWatchdog::ExpectedModals(), 0);
}

TEST_F(ModalWatchdogTest, AnUndrivenMessageBoxIsClosedToo) {
  QMessageBox box(QMessageBox::Question, QStringLiteral("Question"), QStringLiteral("Really?"),
                  QMessageBox::Yes | QMessageBox::No);
  EXPECT_NONFATAL_FAILURE(box.exec(), "Unexpected modal window: \"Question\"");
}

TEST_F(ModalWatchdogTest, ADialogAStepWaitsForIsLeftToTheStep) {
  QDialog dialog;
  bool driven = false;
  WhenModalShown<QDialog>([&](QDialog& shown) {
    driven = true;
    shown.accept();
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  EXPECT_TRUE(driven);
  EXPECT_EQ(ModalWatchdog::ExpectedModals(), 0);
}

}  // namespace
