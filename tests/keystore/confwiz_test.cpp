/*
 * Walks the wizard through its three uses: the first run over all eight pages, the change of
 * credentials over pages 2 to 7, and the resize with page 8 alone. FirstPage and LastPage set the
 * range and are given before the wizard is shown. They decide where Back is hidden and where Next
 * turns into Finish. The tests also follow the focus, the help topics, and a change of language
 * while the wizard is open.
 */
#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <QTextEdit>

#include "keystore/confwiz_fixture.h"
#include "ui/core/translation.h"
#include "ui/help_request.h"

namespace {

TEST_F(ConfWizTest, StartsOnTheLicenceWithNextDisabledUntilAccepted) {
  TfmConfWiz wizard;
  // A new wizard is set up for the first run, so only the other two uses change these limits.
  EXPECT_EQ(wizard.FirstPage, wizard.Page1);
  EXPECT_EQ(wizard.LastPage, wizard.Page8);
  EXPECT_EQ(wizard.pcWizard->count(), 8);
  wizard.show();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Tarvix™ Kelvane Configuration Panel"));
  EXPECT_EQ(Active(wizard), wizard.Page1);
  EXPECT_FALSE(wizard.btBack->isVisible());
  EXPECT_TRUE(wizard.cbDecline->isChecked());
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Next >"));
  EXPECT_FALSE(wizard.btNext->isEnabled());
  EXPECT_TRUE(wizard.btNext->isDefault());

  Click(wizard.cbAgree);
  EXPECT_TRUE(wizard.acNext->isEnabled());
  EXPECT_TRUE(wizard.btNext->isEnabled());
  Click(wizard.cbDecline);
  EXPECT_FALSE(wizard.btNext->isEnabled());
  // A click on a disabled button does nothing, so the licence page cannot be left while it is
  // declined.
  Click(wizard.btNext);
  EXPECT_EQ(Active(wizard), wizard.Page1);
}

// Seven clicks lead from the licence to page 8, and the eighth, on Finish, closes the wizard as
// accepted.
TEST_F(ConfWizTest, FirstRunWalksEveryPageAndFinishesOnTheSizePage) {
  TfmConfWiz wizard;
  FillCredentials(wizard);
  ShowFirstRun(wizard);
  const QList<QWidget*> pages = {wizard.Page2, wizard.Page3, wizard.Page4, wizard.Page5,
                                 wizard.Page6, wizard.Page7, wizard.Page8};
  for (QWidget* page : pages) {
    Click(wizard.btNext);
    ASSERT_EQ(Active(wizard), page);
    EXPECT_TRUE(wizard.btBack->isVisible());
    EXPECT_EQ(wizard.btNext->text(), page == wizard.Page8 ? QStringLiteral("Finish") : QStringLiteral("Next >"));
  }
  // The text on page 7 names the button that leads on. Here page 7 is not the last page, so it
  // says "Next"; where it is the last, the admin change test expects "Finish".
  EXPECT_EQ(wizard.lbACLContinue->text(), QStringLiteral("Click on the \"Next\" button to continue."));
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.tbSize));
  EXPECT_TRUE(answerer.Asked().empty());

  Click(wizard.btNext);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

TEST_F(ConfWizTest, EveryPageStartsAtItsFirstFieldAndTabReachesTheFieldsFirst) {
  TfmConfWiz wizard;
  wizard.show();
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.mmLicense));
  Click(wizard.cbAgree);
  Click(wizard.btNext);  // by mouse, which gives the button the focus first
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.edUsername));
  wizard.edUsername->setText(QStringLiteral("alice"));
  Click(wizard.btNext);
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.edAdmin));
  QTest::keyClick(wizard.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.edConfirmAdmin));
  QTest::keyClick(wizard.focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.btHelp)) << "the buttons come after the fields";

  // Fills the passphrases still empty, without which NextTo would stop at the Admin page.
  FillCredentials(wizard);
  NextTo(wizard, wizard.Page7);
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.btNext)) << "a page of texts starts at Next";
  Click(wizard.btNext);
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.tbSize));
  // Two steps back, from page 8 over 7 to 6, where the focus must be on the passphrase again and
  // not on the clicked button.
  Click(wizard.btBack);
  Click(wizard.btBack);
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.edLevel3));
}

TEST_F(ConfWizTest, BackGivesNextItsActionAgainAndHidesOnTheFirstPage) {
  TfmConfWiz wizard;
  FillCredentials(wizard);
  ShowFirstRun(wizard);
  NextTo(wizard, wizard.Page8);
  ASSERT_EQ(wizard.btNext->text(), QStringLiteral("Finish"));

  Click(wizard.btBack);
  EXPECT_EQ(Active(wizard), wizard.Page7);
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Next >"));
  // Back checks the pages it leaves. The loop ends because FillCredentials made each of them pass;
  // a refused page would stay active.
  while (Active(wizard) != wizard.Page1) {
    Click(wizard.btBack);
  }
  EXPECT_FALSE(wizard.btBack->isVisible());
  // Arriving at the first page hides Back but must not close the wizard.
  EXPECT_TRUE(wizard.isVisible());
}

TEST_F(ConfWizTest, AdminChangeShowsPagesTwoToSevenAndAsksForFinish) {
  TfmConfWiz wizard;
  // This use skips the licence page, so the test does by hand what that page would lead to: it
  // makes page 2 current, hides Back and enables Next, which otherwise waits for the licence to be
  // accepted.
  wizard.FirstPage = wizard.Page2;
  wizard.LastPage = wizard.Page7;
  wizard.pcWizard->setCurrentWidget(wizard.Page2);
  wizard.btBack->hide();
  wizard.acNext->setEnabled(true);
  FillCredentials(wizard);
  wizard.show();
  EXPECT_EQ(Active(wizard), wizard.Page2);
  EXPECT_FALSE(wizard.btBack->isVisible());

  NextTo(wizard, wizard.Page7);
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Finish"));
  EXPECT_EQ(wizard.lbACLContinue->text(), QStringLiteral("Click on the \"Finish\" to continue."));

  // Goes back from the last page and forward again, to show that Next regains its Finish role and
  // still closes the wizard.
  Click(wizard.btBack);
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Next >"));
  NextTo(wizard, wizard.Page7);
  Click(wizard.btNext);
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  // The edits keep their text after the wizard has closed, so the result can be read from them.
  EXPECT_EQ(wizard.edLevel2->text(), QStringLiteral("level 2 phrase"));
}

TEST_F(ConfWizTest, ResizeShowsTheSizePageAloneWithItsNumbers) {
  TfmConfWiz wizard;
  // Unlike in the admin change, only the limits are set. Showing the wizard must itself select
  // page 8, hide Back and leave Finish usable without an accepted licence.
  wizard.FirstPage = wizard.Page8;
  wizard.LastPage = wizard.Page8;
  wizard.tbSize->setMaximum(100);
  wizard.tbSize->setMinimum(10);
  wizard.tbSize->setValue(10);
  wizard.show();
  EXPECT_EQ(Active(wizard), wizard.Page8);
  EXPECT_FALSE(wizard.btBack->isVisible());
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Finish"));
  EXPECT_EQ(wizard.focusWidget(), static_cast<QWidget*>(wizard.tbSize));
  EXPECT_FALSE(wizard.acHelp->isEnabled());
  EXPECT_EQ(wizard.lbMinSize->text(), QStringLiteral("10 MB"));
  EXPECT_EQ(wizard.lbMaxSize->text(), QStringLiteral("100 MB"));
  EXPECT_EQ(wizard.stSize->text(), QStringLiteral("10 MB"));

  // The End key moves the slider to its maximum, and the label has to follow from 10 MB to 100 MB.
  QTest::keyClick(wizard.tbSize, Qt::Key_End);
  EXPECT_EQ(wizard.stSize->text(), QStringLiteral("100 MB"));
  Click(wizard.btNext);
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_EQ(wizard.tbSize->value(), 100);
}

// Clicks Help on each page and notes whether it was enabled. Pages 1 to 6 open topics 1000 to
// 1005. On pages 7 and 8 the button is disabled, so the click adds nothing and six topics come
// from eight clicks.
TEST_F(ConfWizTest, HelpOpensTheTopicOfTheActivePage) {
  QList<int> asked;
  const HelpHandler previous = SetHelpHandler([&](int context) { asked << context; });
  TfmConfWiz wizard;
  FillCredentials(wizard);
  ShowFirstRun(wizard);
  QList<bool> enabled;
  for (int page = 0; page < 8; ++page) {
    enabled << wizard.btHelp->isEnabled();
    Click(wizard.btHelp);
    // No Next on the eighth page, where it would finish and close the wizard.
    if (page < 7) {
      Click(wizard.btNext);
    }
  }
  SetHelpHandler(previous);
  EXPECT_EQ(asked, (QList<int>{1000, 1001, 1002, 1003, 1004, 1005}));
  EXPECT_EQ(enabled, (QList<bool>{true, true, true, true, true, true, false, false}));
}

TEST_F(ConfWizTest, F1OpensTheTopicOfTheActivePageLikeHelp) {
  QList<int> asked;
  const HelpHandler previous = SetHelpHandler([&](int context) { asked << context; });
  TfmConfWiz wizard;
  FillCredentials(wizard);
  ShowFirstRun(wizard);
  wizard.activateWindow();
  // Waits for the activation, as the application has a focus widget only while one of its windows
  // is active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
  for (int page = 0; page < 8; ++page) {
    // Sent to the widget with the focus, as a real key press would be, and to the wizard itself if
    // there is none. The key must reach the topic from an edit, a button or the slider alike.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &wizard, Qt::Key_F1);
    if (page < 7) {
      Click(wizard.btNext);
    }
  }
  SetHelpHandler(previous);
  EXPECT_EQ(asked, (QList<int>{1000, 1001, 1002, 1003, 1004, 1005})) << "the last two pages have no topic";
}

// The user name is still empty, so Next would be refused here; Cancel closes the wizard without a
// box being asked.
TEST_F(ConfWizTest, CancelClosesWithoutChecks) {
  TfmConfWiz wizard;
  ShowFirstRun(wizard);
  Click(wizard.btNext);
  ASSERT_EQ(Active(wizard), wizard.Page2);
  Click(wizard.btCancel);
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Rejected);
}

TEST_F(ConfWizTest, SwitchesAnOpenWizardToGermanAndBack) {
  TfmConfWiz wizard;
  ShowFirstRun(wizard);
  Click(wizard.btNext);
  Translation::UseLanguage(QStringLiteral("de"));
  // Updates the texts already on display. The box further down takes its German text when the
  // check fails.
  wizard.Retranslate();
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Tarvix™ Kelvane Konfigurationsassistent"));
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Weiter >"));
  EXPECT_EQ(wizard.btBack->text(), QStringLiteral("< Zurück"));
  // The empty user name keeps the wizard on page 2, so the switch back to English is seen on the
  // same page.
  answerer.Answer({DialogButton::OK});
  Click(wizard.btNext);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Der Benutzername darf nicht leer sein!"});

  Translation::UseLanguage(QStringLiteral("en"));
  wizard.Retranslate();
  EXPECT_EQ(wizard.btNext->text(), QStringLiteral("Next >"));
  EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Tarvix™ Kelvane Configuration Panel"));
}

}  // namespace
