#pragma once
// The fixture of window tests: one QApplication for the test program on the offscreen platform,
// every message box answered by a ScriptedAnswerer, a modal window that no step drives failing
// the test and closed by the ModalWatchdog, and English at the start of each test.
#include <gtest/gtest.h>

#include "ui/support/modal_watchdog.h"
#include "ui/support/scripted_answerer.h"

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  void SetUp() override;
  void TearDown() override;

  ScriptedAnswerer answerer;
  ModalWatchdog watchdog;
};
