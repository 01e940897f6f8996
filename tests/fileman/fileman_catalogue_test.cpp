// The file manager's own texts come from the program's catalogues, in English and German.
#include <gtest/gtest.h>

#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "fileman/support/gui_application.h"
#include "fileman/support/qt_printers.h"
#include "keystore/translate.h"
#include "ui/core/translation.h"

namespace {

// The chosen language is shared by the whole process, so each test hands it back as English;
// otherwise a German run would change the texts expected by tests that follow.
class FileManCatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FileManTesting::EnsureGuiApplication(); }
  void TearDown() override { Translation::UseLanguage(QStringLiteral("en")); }
};

TEST_F(FileManCatalogueTest, EveryTextInBothLanguages) {
  struct Case {
    const char* english;
    const char* german;
  };
  // The %s and the line break have to survive translation, because the caller fills the folder
  // name into the translated text.
  const Case cases[] = {
      {"File Folder", "Dateiordner"},
      {"Regular file", "Normale Datei"},
      {"Invalid Time", "Ungültige Zeit"},
      {"Error Creating Folder:\n%s", "Fehler beim Erstellen des Ordners:\n%s"},
  };
  for (const Case& c : cases) {
    // The previous round left German active, so English is chosen again before each pair.
    Translation::UseLanguage(QStringLiteral("en"));
    EXPECT_EQ(Translation::Translate(c.english), QString::fromUtf8(c.english));
    Translation::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(Translation::Translate(c.english), QString::fromUtf8(c.german));
  }
}

TEST_F(FileManCatalogueTest, TextsFollowTheLanguageWhereTheyAreUsed) {
  Translation::UseLanguage(QStringLiteral("de"));
  // A time of -1 yields the text for an invalid time instead of a formatted date.
  EXPECT_EQ(FormatTime(-1), QStringLiteral("Ungültige Zeit"));
  TFileMan fileMan;
  EXPECT_EQ(fileMan.IconCache.GetTypeName(QStringLiteral("directory")), QStringLiteral("Dateiordner"));
  EXPECT_EQ(fileMan.IconCache.GetTypeName(QStringLiteral("default")), QStringLiteral("Normale Datei"));
}

// The key store has no catalogue of its own: once a file manager exists, its messages follow
// the program's language like every other text.
TEST_F(FileManCatalogueTest, KeyStoreMessagesFollowTheLanguageOnceAFileManagerIsMade) {
  // The file manager is made while English is active and the language changes afterwards, so the
  // messages must be looked up at each call and not fixed at construction.
  TFileMan fileMan;
  Translation::UseLanguage(QStringLiteral("de"));
  EXPECT_EQ(TranslateKeyStoreText("Authentication has failed!"), u"Die Authentifizierung ist fehlgeschlagen!");
  Translation::UseLanguage(QStringLiteral("en"));
  EXPECT_EQ(TranslateKeyStoreText("Authentication has failed!"), u"Authentication has failed!");
}

}  // namespace
