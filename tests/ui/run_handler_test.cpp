/*
 * Checks that errors thrown inside a handler end up in a message box and do not reach the caller.
 * RunHandler is tried directly with bodies that succeed or throw, and ConnectHandler with real Qt
 * signals whose handlers throw. In both cases the kind of exception decides the type, buttons,
 * help context and text of the box. The fixture's answerer takes the place of the user: a test
 * queues its answers first, triggers the error and then examines the requests the answerer
 * recorded.
 */
#include "ui/run_handler.h"

#include <gtest/gtest.h>

#include <QSlider>
#include <functional>
#include <memory>
#include <stdexcept>

#include "engine/efexception.h"
#include "platform/wide_exception.h"
#include "ui/core/translation.h"
#include "ui/support/window_test.h"

namespace {

using RunHandlerTest = WindowTest;

// Opening of the serious problem box in English. The message of the error follows directly after
// the blank line.
const QString kSeriousStart = QStringLiteral("The Kelvane application encountered a serious problem:\n\n");

TEST_F(RunHandlerTest, RunsTheBodyAndShowsNothingWhenItSucceeds) {
  int runs = 0;
  EXPECT_TRUE(RunHandler([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(RunHandlerTest, ShowsEachKindOfErrorInItsOwnBox) {
  // One row for each kind of thrown value with the box it should produce. Rows with boxShown false
  // leave the remaining fields empty, as these are not compared. The int 42 stands for values that
  // are no exception class at all and so carry no text to show.
  struct Case {
    const char* name;
    std::function<void()> raise;
    bool boxShown;
    DialogType type;
    DialogButtons buttons;
    int helpContext;
    QString text;
  } cases[] = {
      {"engine error", [] { throw EFS::EFException(u"Invalid file handle!"); }, true, DialogType::Information,
       DialogButton::OK, 0, QStringLiteral("Invalid file handle!")},
      {"program error", [] { throw EWideException(u"Authentication has failed!"); }, true, DialogType::Information,
       DialogButton::OK, 0, QStringLiteral("Authentication has failed!")},
      {"program error asking for no box", [] { throw EWideException(u""); }, false, {}, {}, 0, {}},
      {"library error", [] { throw std::runtime_error("list: TexImageList has not been Initialized."); }, true,
       DialogType::Information, DialogButton::OK, 0, QStringLiteral("list: TexImageList has not been Initialized.")},
      {"library error without text", [] { throw std::runtime_error(""); }, false, {}, {}, 0, {}},
      {"anything else", [] { throw 42; }, true, DialogType::Information, DialogButton::OK, 0,
       QStringLiteral("An unknown error has occurred!")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The answerer is shared by all rows, so earlier requests are dropped to let the count below
    // start from zero.
    answerer.ForgetAsked();
    if (c.boxShown) {
      answerer.Answer({DialogButton::OK});
    }
    // The result is false even when no box appears: an empty message silences the box, but the
    // body still counts as failed.
    EXPECT_FALSE(RunHandler(c.raise));
    // ASSERT, because the access to element 0 below needs the request to exist.
    ASSERT_EQ(answerer.Asked().size(), c.boxShown ? 1u : 0u);
    if (c.boxShown) {
      const MessageBoxRequest& box = answerer.Asked()[0];
      EXPECT_EQ(box.type, c.type);
      EXPECT_EQ(box.buttons, c.buttons);
      EXPECT_EQ(box.helpContext, c.helpContext);
      EXPECT_EQ(box.text, c.text);
    }
  }
}

TEST_F(RunHandlerTest, ShowsAnIntegrityErrorInTheSeriousProblemBoxBeforeAnyEngineError) {
  answerer.Answer({DialogButton::OK});
  // Has to be told apart from a plain engine error. That one gives an Information box with OK
  // alone and help context 0, this one a Warning with an additional Help button and context 8001.
  EXPECT_FALSE(RunHandler([] { throw EFS::EFIntegrityException(u"Block read error!"); }));
  ASSERT_EQ(answerer.Asked().size(), 1u);
  const MessageBoxRequest& box = answerer.Asked()[0];
  EXPECT_EQ(box.type, DialogType::Warning);
  EXPECT_EQ(box.buttons, DialogButton::OK | DialogButton::Help);
  EXPECT_EQ(box.helpContext, 8001);
  // The message is checked where it joins the fixed text, and the end separately, so the wording
  // in between can change without breaking this test.
  EXPECT_TRUE(box.text.startsWith(kSeriousStart + QStringLiteral("Block read error!\n\nActions that may have")));
  EXPECT_TRUE(box.text.endsWith(QStringLiteral("Click HELP for information on available support options.")));
}

TEST_F(RunHandlerTest, TranslatesItsOwnTextsButNeverTheEnginesMessage) {
  Translation::UseLanguage(QStringLiteral("de"));
  // One answer for each of the three boxes raised below.
  answerer.Answer({DialogButton::OK, DialogButton::OK, DialogButton::OK});
  RunHandler([] { throw EFS::EFIntegrityException(u"Incorrect filesystem signature!"); });
  RunHandler([] { throw EFS::EFException(u"File not found!"); });
  RunHandler([] { throw 1; });
  ASSERT_EQ(answerer.Asked().size(), 3u);
  // The German frame surrounds an engine message that stays in English. The second box holds
  // nothing but such a message and stays English as a whole, while the text for unknown errors is
  // the program's own and is translated.
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith(
      QStringLiteral("Die Anwendung Kelvane ist auf ein schwerwiegendes Problem gestoßen:\n\n"
                     "Incorrect filesystem signature!\n\n")));
  EXPECT_EQ(answerer.Asked()[1].text, QStringLiteral("File not found!"));
  EXPECT_EQ(answerer.Asked()[2].text, QStringLiteral("Ein unbekannter Fehler ist aufgetreten!"));
}

TEST_F(RunHandlerTest, PutsAMessageHoldingAPlaceholderInPlaceOnlyOnce) {
  answerer.Answer({DialogButton::OK});
  // The "%s" belongs to the message and must be shown as it is. If the text were searched for
  // placeholders again after the message had been put in, this one would be replaced too.
  SeriousErrorBox(QStringLiteral("odd %s name"));
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith(kSeriousStart + QStringLiteral("odd %s name\n\nActions")));
}

// A receiver whose handlers are member functions, as a window's are.
class Receiver : public QObject {
 public:
  // Connecting by member function pointer needs no slot declaration, so the class gets by without
  // Q_OBJECT.
  void TakeName(const QString& name) { names << name; }
  void TakeMinimum(int minimum) { minimums << minimum; }
  void Fail() { throw EFS::EFException(u"Invalid file handle!"); }

  QStringList names;
  QList<int> minimums;
};

TEST_F(RunHandlerTest, ConnectedHandlerShowsWhatItThrowsAndTheSignalCarriesOn) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    bool boxShown;
    DialogType type;
    DialogButtons buttons;
    int helpContext;
    // Just the start is compared, because the serious problem box continues after the message.
    QString textStart;
  } cases[] = {
      {"integrity error", [] { throw EFS::EFIntegrityException(u"Block read error!"); }, true, DialogType::Warning,
       DialogButton::OK | DialogButton::Help, 8001, kSeriousStart + QStringLiteral("Block read error!\n\n")},
      {"engine error", [] { throw EFS::EFException(u"File not found!"); }, true, DialogType::Information,
       DialogButton::OK, 0, QStringLiteral("File not found!")},
      {"program error", [] { throw EWideException(u"Authentication has failed!"); }, true, DialogType::Information,
       DialogButton::OK, 0, QStringLiteral("Authentication has failed!")},
      {"program error asking for no box", [] { throw EWideException(u""); }, false, {}, {}, 0, {}},
      {"library error", [] { throw std::out_of_range("index out of range"); }, true, DialogType::Information,
       DialogButton::OK, 0, QStringLiteral("index out of range")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    answerer.ForgetAsked();
    if (c.boxShown) {
      // The signal is emitted twice and the handler throws each time, so two answers are needed.
      answerer.Answer({DialogButton::OK, DialogButton::OK});
    }
    // New objects for each row: the names start out empty, and the connections end with the
    // objects.
    QObject sender;
    Receiver receiver;
    // Qt calls handlers in the order they were connected. The throwing one comes first, so an
    // exception that escaped it would keep TakeName from being called.
    ConnectHandler(&sender, &QObject::objectNameChanged, &receiver, [&c] { c.raise(); });
    ConnectHandler(&sender, &QObject::objectNameChanged, &receiver, &Receiver::TakeName);

    // objectNameChanged is emitted only when the name really changes, hence two different names.
    sender.setObjectName(QStringLiteral("first"));
    sender.setObjectName(QStringLiteral("second"));

    // Both emissions reached the handler connected after the throwing one, and the sender
    // finished its work each time.
    EXPECT_EQ(receiver.names, QStringList({QStringLiteral("first"), QStringLiteral("second")}));
    EXPECT_EQ(sender.objectName(), QStringLiteral("second"));
    ASSERT_EQ(answerer.Asked().size(), c.boxShown ? 2u : 0u);
    for (const MessageBoxRequest& box : answerer.Asked()) {
      EXPECT_EQ(box.type, c.type);
      EXPECT_EQ(box.buttons, c.buttons);
      EXPECT_EQ(box.helpContext, c.helpContext);
      EXPECT_TRUE(box.text.startsWith(c.textStart)) << box.text.toStdString();
    }
  }
}

TEST_F(RunHandlerTest, ConnectedHandlerTakesTheSignalsLeadingArguments) {
  QSlider slider;
  Receiver receiver;
  QList<std::pair<int, int>> ranges;
  int calls = 0;
  // The three connections take two, one and none of the signal's arguments. A handler may leave
  // out arguments from the end, so TakeMinimum receives the minimum.
  ConnectHandler(&slider, &QSlider::rangeChanged, &receiver, [&](int minimum, int maximum) {
    ranges.append({minimum, maximum});
  });
  ConnectHandler(&slider, &QSlider::rangeChanged, &receiver, &Receiver::TakeMinimum);
  ConnectHandler(&slider, &QSlider::rangeChanged, &receiver, [&] { ++calls; });

  // Each call changes the range and so emits rangeChanged once, which gives two calls for every
  // handler.
  slider.setRange(3, 70);
  slider.setRange(-5, 9);

  // The parentheses keep the commas of the braced list from being read as separators of macro
  // arguments.
  EXPECT_EQ(ranges, (QList<std::pair<int, int>>{{3, 70}, {-5, 9}}));
  EXPECT_EQ(receiver.minimums, (QList<int>{3, -5}));
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(RunHandlerTest, ConnectedMemberHandlerEndsWithItsReceiver) {
  QObject sender;
  // Held by pointer so that the receiver can be destroyed in the middle of the test while the
  // sender lives on.
  auto receiver = std::make_unique<Receiver>();
  ConnectHandler(&sender, &QObject::objectNameChanged, receiver.get(), &Receiver::Fail);
  // One answer is enough, since the second change of name must not raise a box.
  answerer.Answer({DialogButton::OK});
  sender.setObjectName(QStringLiteral("shown"));
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("Invalid file handle!"));

  // Destroying the receiver has to end the connection as well. Otherwise the next emission would
  // call Fail on a deleted object.
  receiver.reset();
  sender.setObjectName(QStringLiteral("nobody left"));
  EXPECT_EQ(answerer.Asked().size(), 1u);
}

}  // namespace
