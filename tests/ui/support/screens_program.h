#pragma once
// The frame of every screens program, which shows one window on the screen and saves a
// screenshot of it for people to look at (tests/ui/smoke_screens.sh runs each under Xvfb):
//   <program> --list                        every screen, in English and as "<screen>:de"
//   <program> <screen>[:de] <picture.png>   shows that window in that language and saves it
// Prints the size of the window in pixels as WIDTHxHEIGHT once the picture is saved; fails when
// the window cannot be shown or grabbed, or when the picture is one flat colour (screenshot.h).
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>

#include "ui/core/translation.h"

// Shows one window and hands it over; nullptr when the window shown belongs to someone else.
using TScreenMaker = std::function<std::unique_ptr<QWidget>()>;
using TScreens = std::map<QString, TScreenMaker>;

struct TScreensProgram {
  // The windows by name. Asked once the application exists.
  std::function<TScreens()> screens;
  // The window to take when a maker hands over none; none when not given.
  std::function<QWidget*()> shownElsewhere;
  // Runs once the window is gone, before the application ends: lets go of what the program
  // still holds (its safe, a window a module keeps).
  std::function<void()> cleanUp;
};

// The program's main: makes the application, reads the arguments and does what they ask.
int RunScreensProgram(int argc, char** argv, const TScreensProgram& program);

// Shows the window and hands it over.
template <typename Window>
std::unique_ptr<QWidget> Shown(std::unique_ptr<Window> window) {
  window->show();
  return window;
}

// A test fixture set up and torn down outside a test run: the real safe a screens program shows
// its windows over, made as the window tests make theirs.
template <typename Fixture>
class TFixtureOutsideTest : public Fixture {
 public:
  TFixtureOutsideTest() {
    Fixture::SetUpTestSuite();
    this->SetUp();
  }
  ~TFixtureOutsideTest() override { this->TearDown(); }
  void TestBody() override {}
};

// The object in the holder, made on first use. A fixture's set-up starts in English, so the
// language chosen for the screen is taken again afterwards.
template <typename Safe>
Safe& MadeOnFirstUse(std::unique_ptr<Safe>& holder) {
  if (!holder) {
    const QString language = Translation::CurrentLanguage();
    holder = std::make_unique<Safe>();
    Translation::UseLanguage(language);
  }
  return *holder;
}
