/*
 * Checks that TActionButton and its QAction work in both directions: text and enabled state go
 * from the action to the button, and a click goes back as a trigger. One test swaps the action and
 * shows that the first loses its hold on the button. The other lets a handler throw and expects a
 * message box and a button that still works.
 */
#include "ui/widgets/action_button.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QWidget>

#include "platform/wide_exception.h"
#include "ui/run_handler.h"
#include "ui/support/window_test.h"

namespace {

using ActionButtonTest = WindowTest;

TEST_F(ActionButtonTest, FollowsTheActionItIsGivenAndTriggersItWhenClicked) {
  QWidget form;
  auto* next = new QAction(QStringLiteral("&Next >"), &form);
  auto* finish = new QAction(QStringLiteral("&Finish"), &form);
  int nexts = 0;
  int finishes = 0;
  QObject::connect(next, &QAction::triggered, &form, [&] { ++nexts; });
  QObject::connect(finish, &QAction::triggered, &form, [&] { ++finishes; });
  auto* button = new TActionButton(&form);

  button->SetAction(next);
  EXPECT_EQ(button->text(), QStringLiteral("&Next >"));
  QTest::mouseClick(button, Qt::LeftButton);
  next->setEnabled(false);
  EXPECT_FALSE(button->isEnabled());
  next->setEnabled(true);

  button->SetAction(finish);
  next->setText(QStringLiteral("changed"));  // the action given up no longer shows
  EXPECT_EQ(button->text(), QStringLiteral("&Finish"));
  QTest::mouseClick(button, Qt::LeftButton);

  // One click was made under each action. Had the first connection survived the swap, the second
  // click would have made nexts 2.
  EXPECT_EQ(nexts, 1);
  EXPECT_EQ(finishes, 1);
}

TEST_F(ActionButtonTest, ShowsWhatTheActionThrowsAndStaysUsable) {
  QWidget form;
  auto* action = new QAction(QStringLiteral("&Next >"), &form);
  int runs = 0;
  ConnectHandler(action, &QAction::triggered, &form, [&] {
    if (++runs == 1) {
      throw EWideException(u"The Username cannot be empty");
    }
  });
  auto* button = new TActionButton(&form);
  button->SetAction(action);
  // One answer is enough, because only the first run throws. An unused answer would fail the test
  // in WindowTest::TearDown.
  answerer.Answer({DialogButton::OK});
  QTest::mouseClick(button, Qt::LeftButton);
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("The Username cannot be empty")});
}

}  // namespace
