#pragma once
// One QGuiApplication for the test program, on the offscreen platform, so that icons can be
// drawn without a display.
#include <QGuiApplication>

namespace FileManTesting {

inline void EnsureGuiApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "kelvane_fileman_test";
  static char* argv[] = {name, nullptr};
  new QGuiApplication(argc, argv);  // lives until the test program ends
}

}  // namespace FileManTesting
