// Shows one window of the program's shell on the screen and saves a screenshot of it, for people
// to look at:
//   kelvane_app_screens --list
//   kelvane_app_screens <screen>[:de] <picture.png>
// Prints the size of the window in pixels as WIDTHxHEIGHT once the picture is saved.
#include <QApplication>
#include <QString>
#include <cstdio>
#include <memory>

#include "app/device/usb_wait.h"
#include "app/help/help_window.h"
#include "app/main_window.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/support/screenshot.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() == 2 && arguments[1] == QStringLiteral("--list")) {
    std::printf("main main:de help help:de device-wait device-wait:de\n");
    return 0;
  }
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: %s --list | <screen>[:de] <picture.png>\n", argv[0]);
    return 2;
  }
  const QString screen = arguments[1].section(u':', 0, 0);
  const QString language = arguments[1].section(u':', 1, 1);
  Translation::UseLanguage(language.isEmpty() ? QStringLiteral("en") : language);

  // The main window without its start-up, which would wait for a device.
  TfmMain main;
  main.StartsUpOnShow = false;
  if (screen == QStringLiteral("main")) {
    main.show();
    return SaveScreenshot(&main, arguments[2]);
  }
  if (screen == QStringLiteral("help")) {
    main.ApplicationHelp(1, kIntegrityHelpContext);
    return SaveScreenshot(main.HelpWindow(), arguments[2]);
  }
  if (screen == QStringLiteral("device-wait")) {
    TfmUSBWait wait;
    wait.show();
    return SaveScreenshot(&wait, arguments[2]);
  }
  std::fprintf(stderr, "unknown window: %s\n", qPrintable(screen));
  return 2;
}
