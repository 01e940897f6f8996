// The account dialogs show their texts whole, in English and German, at the default font and at
// 13 points: the log-in, the change of credentials and every page of the configuration wizard.
#include "ui/support/text_fit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include "keystore/ui/changepass.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "ui/support/window_test.h"

namespace {

class AccountTextFitTest : public WindowTest {
 protected:
  static std::string Problems(QWidget* window) { return TextFitProblems(window).join(u'\n').toStdString(); }
};

TEST_F(AccountTextFitTest, LoginAndChangeOfCredentials) {
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    TfmLogin login;
    login.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&login));
    EXPECT_EQ(Problems(&login), "") << scope.Name().toStdString();
    TfmChangePass change;
    change.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&change));
    EXPECT_EQ(Problems(&change), "") << scope.Name().toStdString();
  }
}

TEST_F(AccountTextFitTest, EveryPageOfTheConfigurationWizard) {
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    TfmConfWiz wizard;
    wizard.tbSize->setRange(64, 120000);
    wizard.tbSize->setValue(2048);
    wizard.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
    for (int page = 0; page < wizard.pcWizard->count(); ++page) {
      wizard.pcWizard->setCurrentIndex(page);
      QApplication::processEvents();
      EXPECT_EQ(Problems(&wizard), "") << scope.Name().toStdString() << ", page " << page + 1;
    }
  }
}

}  // namespace
