// The texts of upload, extract, write-back and the shredder come from the program's catalogues,
// in English and German.
#include <gtest/gtest.h>

#include "fileman/fileman_text.h"
#include "fileman/support/gui_application.h"
#include "fileman/support/qt_printers.h"
#include "ui/translation.h"

namespace {

class HostOpsCatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FileManTesting::EnsureGuiApplication(); }
  void TearDown() override { Translation::UseLanguage(QStringLiteral("en")); }
};

TEST_F(HostOpsCatalogueTest, EveryTextInBothLanguages) {
  struct Case {
    const char* english;
    const char* german;
  };
  const Case cases[] = {
      {"Shredding File", "Datei wird geschreddert"},
      {"Unable to open the File!", "Die Datei kann nicht geöffnet werden!"},
      {"Unable to overwrite the File!\n%s", "Die Datei kann nicht überschrieben werden!\n%s"},
  };
  for (const Case& c : cases) {
    Translation::UseLanguage(QStringLiteral("en"));
    EXPECT_EQ(TranslateFileManText(c.english), QString::fromUtf8(c.english));
    Translation::UseLanguage(QStringLiteral("de"));
    EXPECT_EQ(TranslateFileManText(c.english), QString::fromUtf8(c.german));
  }
}

}  // namespace
