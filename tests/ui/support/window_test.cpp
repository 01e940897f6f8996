#include "ui/support/window_test.h"

#include <QApplication>

#include "ui/core/translation.h"

// Fontconfig keeps caches for the whole run, which LeakSanitizer reports at exit; they are
// not the program's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

void WindowTest::SetUpTestSuite() {
  if (QApplication::instance()) {
    return;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  static int argc = 1;
  static char name[] = "kelvane_window_test";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the test program ends
}

void WindowTest::SetUp() { Translation::UseLanguage(QStringLiteral("en")); }

void WindowTest::TearDown() {
  answerer.ExpectScriptUsed();
  Translation::UseLanguage(QStringLiteral("en"));
}
