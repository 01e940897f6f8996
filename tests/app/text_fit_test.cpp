// The main window and the help window show their texts whole in English and German, at the
// default font and at 13 points.
#include "ui/support/text_fit.h"

#include <QTest>

#include "app/main_window.h"
#include "ui/support/window_test.h"

namespace {

class AppTextFitTest : public WindowTest {};

TEST_F(AppTextFitTest, MainAndHelpWindowsInEveryLanguageAndFont) {
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    const std::string name = scope.Name().toStdString();
    TfmMain main;
    main.StartsUpOnShow = false;
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    EXPECT_EQ(TextFitProblems(&main).join(u'\n').toStdString(), "") << "main window, " << name;
    main.ApplicationHelp(1, 8001);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.HelpWindow()));
    EXPECT_EQ(TextFitProblems(main.HelpWindow()).join(u'\n').toStdString(), "") << "help window, " << name;
    main.CloseHelpWindows();
  }
}

}  // namespace
