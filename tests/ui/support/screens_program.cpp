/*
 * Turns the command line into one saved picture: it looks up the screen by name, sets the
 * language, has the window made and passes it to SaveScreenshot, whose result becomes the exit
 * code. Wrong arguments and unknown screens end with 2 before any window is made.
 */
#include "ui/support/screens_program.h"

#include <QApplication>
#include <cstdio>

#include "ui/support/screenshot.h"

int RunScreensProgram(int argc, char** argv, const TScreensProgram& program) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  const TScreens screens = program.screens();
  if (arguments.size() == 2 && arguments[1] == QStringLiteral("--list")) {
    for (const auto& [name, show] : screens) std::printf("%s %s:de\n", qPrintable(name), qPrintable(name));
    return 0;
  }
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: %s --list | <screen>[:de] <picture.png>\n", argv[0]);
    return 2;
  }
  // "main:de" gives the screen "main" and the language "de"; without a colon the language is empty
  // and English is used.
  const QString screen = arguments[1].section(u':', 0, 0);
  const QString language = arguments[1].section(u':', 1, 1);
  const auto found = screens.find(screen);
  if (found == screens.end()) {
    std::fprintf(stderr, "unknown window: %s\n", qPrintable(screen));
    return 2;
  }
  // Must come before the maker runs: MadeOnFirstUse reads the current language to set it again
  // after a fixture's set-up.
  Translation::UseLanguage(language.isEmpty() ? QStringLiteral("en") : language);
  std::unique_ptr<QWidget> owned = found->second();
  QWidget* window = owned ? owned.get() : (program.shownElsewhere ? program.shownElsewhere() : nullptr);
  const int result = SaveScreenshot(window, arguments[2]);
  owned.reset();
  if (program.cleanUp) program.cleanUp();
  return result;
}
