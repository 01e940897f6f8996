#include "ui/run_handler.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "engine/efexception.h"
#include "platform/wide_exception.h"
#include "ui/core/translation.h"
#include "ui/support/window_test.h"

namespace {

using RunHandlerTest = WindowTest;

const QString kSeriousStart = QStringLiteral("The Kelvane application encountered a serious problem:\n\n");

TEST_F(RunHandlerTest, RunsTheBodyAndShowsNothingWhenItSucceeds) {
  int runs = 0;
  EXPECT_TRUE(RunHandler([&] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(RunHandlerTest, ShowsEachKindOfErrorInItsOwnBox) {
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
    answerer.ForgetAsked();
    if (c.boxShown) {
      answerer.Answer({DialogButton::OK});
    }
    EXPECT_FALSE(RunHandler(c.raise));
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
  EXPECT_FALSE(RunHandler([] { throw EFS::EFIntegrityException(u"Block read error!"); }));
  ASSERT_EQ(answerer.Asked().size(), 1u);
  const MessageBoxRequest& box = answerer.Asked()[0];
  EXPECT_EQ(box.type, DialogType::Warning);
  EXPECT_EQ(box.buttons, DialogButton::OK | DialogButton::Help);
  EXPECT_EQ(box.helpContext, 8001);
  EXPECT_TRUE(box.text.startsWith(kSeriousStart + QStringLiteral("Block read error!\n\nActions that may have")));
  EXPECT_TRUE(box.text.endsWith(QStringLiteral("Click HELP for information on available support options.")));
}

TEST_F(RunHandlerTest, TranslatesItsOwnTextsButNeverTheEnginesMessage) {
  Translation::UseLanguage(QStringLiteral("de"));
  answerer.Answer({DialogButton::OK, DialogButton::OK, DialogButton::OK});
  RunHandler([] { throw EFS::EFIntegrityException(u"Incorrect filesystem signature!"); });
  RunHandler([] { throw EFS::EFException(u"File not found!"); });
  RunHandler([] { throw 1; });
  ASSERT_EQ(answerer.Asked().size(), 3u);
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith(
      QStringLiteral("Die Anwendung Kelvane ist auf ein schwerwiegendes Problem gestoßen:\n\n"
                     "Incorrect filesystem signature!\n\n")));
  EXPECT_EQ(answerer.Asked()[1].text, QStringLiteral("File not found!"));
  EXPECT_EQ(answerer.Asked()[2].text, QStringLiteral("Ein unbekannter Fehler ist aufgetreten!"));
}

TEST_F(RunHandlerTest, PutsAMessageHoldingAPlaceholderInPlaceOnlyOnce) {
  answerer.Answer({DialogButton::OK});
  SeriousErrorBox(QStringLiteral("odd %s name"));
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith(kSeriousStart + QStringLiteral("odd %s name\n\nActions")));
}

}  // namespace
