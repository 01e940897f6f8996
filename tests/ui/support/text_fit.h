#pragma once
// Checks that a shown window shows its texts whole: every label, check box, radio button, push
// button, group-box title, item-view column header and item-view cell has room for its text in
// the control's own font, and the window fits a 1920 x 1080 screen. A text shortened with "…" on
// purpose passes when the control's tool tip holds the whole text. Each problem is one line
// naming the control, the text and the room it had.
#include <QFont>
#include <QStringList>

class QWidget;

inline constexpr int kFitScreenWidth = 1920;
inline constexpr int kFitScreenHeight = 1080;

QStringList TextFitProblems(const QWidget* window);

// The languages and fonts every window is checked in: English and German, each at the default
// font and at 13 points.
struct FitCase {
  const char* language;
  int pointSize;  // 0 for the default font
};
inline constexpr FitCase kFitCases[] = {{"en", 0}, {"de", 0}, {"en", 13}, {"de", 13}};

// Switches the language and the application's font for windows made from now on; the
// destructor gives back English and the default font.
class FitCaseScope {
 public:
  explicit FitCaseScope(const FitCase& fitCase);
  ~FitCaseScope();
  FitCaseScope(const FitCaseScope&) = delete;
  FitCaseScope& operator=(const FitCaseScope&) = delete;
  QString Name() const;

 private:
  FitCase case_;
};

// A path five folders deep with long names, and a long name, for filling windows.
QString LongSafeFolder();
QString LongFileName();
