/*
 * Exercises WideMessageDlg in two ways. In the first tests a scripted answerer stands in for the
 * box, and its own failure reports are checked too. In the later ones the handler is cleared, so a
 * real QMessageBox opens and is driven by clicks and keys. WideMessageDlg returns only when the
 * box is answered, so an answer or a driving step has to be set up before the call.
 */
#include "ui/message_box.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <utility>

#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"

namespace {

using MessageBoxTest = WindowTest;

// Call this before the box opens: the step runs while the box is waiting, and a step set up
// afterwards would come too late.
void WhenBoxShown(std::function<void(QMessageBox&)> step) { WhenModalShown<QMessageBox>(std::move(step)); }

// Compares the whole caption, including the "&" of the mnemonic, and returns null when no button
// has it.
QPushButton* ButtonWithText(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons()) {
    if (button->text() == text) {
      return qobject_cast<QPushButton*>(button);
    }
  }
  return nullptr;
}

// Sorted because the order of the buttons in a box depends on the platform's style.
QStringList ButtonTexts(QMessageBox& box) {
  QStringList texts;
  for (QAbstractButton* button : box.buttons()) {
    texts << button->text();
  }
  texts.sort();
  return texts;
}

// All parts must arrive at the handler unchanged, including the complete set of buttons.
TEST_F(MessageBoxTest, HandsEveryPartOfTheBoxToTheHandlerAndReturnsItsAnswer) {
  answerer.Answer({DialogButton::NoToAll});
  const DialogButton answer = WideMessageDlg(
      QStringLiteral("File a.txt already exists!"), DialogType::Confirmation,
      DialogButton::Yes | DialogButton::No | DialogButton::Cancel | DialogButton::NoToAll | DialogButton::YesToAll, 0);
  EXPECT_EQ(answer, DialogButton::NoToAll);
  ASSERT_EQ(answerer.Asked().size(), 1u);
  const MessageBoxRequest& asked = answerer.Asked()[0];
  EXPECT_EQ(asked.type, DialogType::Confirmation);
  EXPECT_EQ(asked.text, QStringLiteral("File a.txt already exists!"));
  EXPECT_EQ(asked.buttons, DialogButton::Yes | DialogButton::No | DialogButton::Cancel | DialogButton::NoToAll |
                               DialogButton::YesToAll);
  EXPECT_EQ(asked.helpContext, 0);
}

// The macro expects exactly one failure with the given text. The inner EXPECT_EQ must therefore
// hold: an unscripted box is reported but still answered with OK.
TEST_F(MessageBoxTest, AnswererFailsTheTestOnAnUnscriptedBox) {
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(WideMessageDlg(QStringLiteral("Surprise"), DialogType::Information, DialogButton::OK, 0),
                DialogButton::OK),
      "Unscripted message box: \"Surprise\"");
}

// The scripted Yes is not among the offered buttons, so it is reported.
TEST_F(MessageBoxTest, AnswererFailsTheTestOnAnAnswerTheBoxDoesNotOffer) {
  answerer.Answer({DialogButton::Yes});
  EXPECT_NONFATAL_FAILURE(WideMessageDlg(QStringLiteral("Only OK"), DialogType::Information, DialogButton::OK, 0),
                          "is not a closing button");
}

// An answer left over means that an expected box never appeared; here one is scripted and none is
// shown.
TEST_F(MessageBoxTest, AnswererFailsTheTestWhenScriptedBoxesNeverCame) {
  answerer.Answer({DialogButton::OK});
  EXPECT_NONFATAL_FAILURE(answerer.ExpectScriptUsed(), "1 scripted answer(s) left");
}

// The inner answerer takes over for its block and gives the handler back when it is destroyed. The
// outer one then answers again and has recorded only its own box.
TEST_F(MessageBoxTest, SeamReturnsThePreviousHandlerSoScopesCanNest) {
  {
    ScriptedAnswerer inner;
    inner.Answer({DialogButton::Cancel});
    EXPECT_EQ(WideMessageDlg(QStringLiteral("inner"), DialogType::Warning, DialogButton::OK | DialogButton::Cancel, 0),
              DialogButton::Cancel);
  }
  answerer.Answer({DialogButton::OK});
  WideMessageDlg(QStringLiteral("outer"), DialogType::Warning, DialogButton::OK, 0);
  EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("outer")});
}

// Runs the tests against the real box. An empty handler switches the scripted one off, and help
// requests are collected instead of opening help.
class StandardMessageBoxTest : public WindowTest {
 protected:
  void SetUp() override {
    // The base class goes first, so the handler saved on the next line is the one it has in place;
    // TearDown undoes the steps in reverse order.
    WindowTest::SetUp();
    scripted_ = SetMessageBoxHandler({});  // the real box
    previousHelp_ = SetHelpHandler([this](int context) { helpContexts_.append(context); });
  }
  void TearDown() override {
    SetHelpHandler(previousHelp_);
    SetMessageBoxHandler(scripted_);
    WindowTest::TearDown();
  }

  MessageBoxHandler scripted_;
  HelpHandler previousHelp_;
  QList<int> helpContexts_;
};

TEST_F(StandardMessageBoxTest, ShowsTranslatedButtonsAndKeepsTheBoxOpenForHelp) {
  Translation::UseLanguage(QStringLiteral("de"));
  WhenBoxShown([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Warnung"));
    EXPECT_EQ(box.text(), QStringLiteral("Etwas ging schief"));
    EXPECT_EQ(box.icon(), QMessageBox::Warning);
    EXPECT_EQ(ButtonTexts(box), (QStringList{"&Hilfe", "&Ja", "&Nein"}));
    ButtonWithText(box, QStringLiteral("&Hilfe"))->click();
    // Help does not answer the question, so the box is waiting again after the click. This second
    // step must be set up before the first one ends, or nothing would close the box and the call
    // would not return.
    WhenBoxShown([](QMessageBox& again) { ButtonWithText(again, QStringLiteral("&Nein"))->click(); });
  });
  const DialogButton answer = WideMessageDlg(QStringLiteral("Etwas ging schief"), DialogType::Warning,
                                             DialogButton::Yes | DialogButton::No | DialogButton::Help, 8001);
  EXPECT_EQ(answer, DialogButton::No);
  // One click on Help gives one request, with the context passed to the dialog.
  EXPECT_EQ(helpContexts_, QList<int>{8001});
}

// Escape looks for Cancel, then No, then OK. The last row has none of them and gives Yes, not
// YesToAll.
TEST_F(StandardMessageBoxTest, EscapeAnswersCancelElseNoElseOK) {
  struct Case {
    DialogButtons buttons;
    DialogButton expected;
  } cases[] = {
      {DialogButton::Yes | DialogButton::No | DialogButton::Cancel, DialogButton::Cancel},
      {DialogButton::Yes | DialogButton::No, DialogButton::No},
      {DialogButton::OK, DialogButton::OK},
      {DialogButton::Yes | DialogButton::YesToAll, DialogButton::Yes},
  };
  for (const Case& c : cases) {
    // Every round opens a new box and so sets up its own step.
    WhenBoxShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(WideMessageDlg(QStringLiteral("Escape"), DialogType::Confirmation, c.buttons, 0), c.expected);
  }
}

TEST_F(StandardMessageBoxTest, ReturnAnswersTheDefaultButton) {
  WhenBoxShown([](QMessageBox& box) {
    EXPECT_EQ(box.windowTitle(), QStringLiteral("Information"));
    QTest::keyClick(&box, Qt::Key_Return);
  });
  EXPECT_EQ(WideMessageDlg(QStringLiteral("Done"), DialogType::Information, DialogButton::OK | DialogButton::Cancel, 0),
            DialogButton::OK);
}

// The last argument names the default button, so a hasty Return gives No although Yes is offered
// too.
TEST_F(StandardMessageBoxTest, AQuestionThatDestroysSomethingAnswersNoOnReturn) {
  WhenBoxShown([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Return); });
  EXPECT_EQ(WideMessageDlg(QStringLiteral("Reformat?"), DialogType::Warning,
                           DialogButton::Yes | DialogButton::No | DialogButton::Help, 8001, DialogButton::No),
            DialogButton::No);
}

}  // namespace
