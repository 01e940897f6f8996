// The texts of upload, extract, write-back and the shredder come from the program's catalogues,
// in English and German.
#include <gtest/gtest.h>

#include "fileman/support/gui_application.h"
#include "fileman/support/qt_printers.h"
#include "ui/core/translation.h"

namespace {

// Runs a table of English texts through the translation lookup once per language. English must
// give each text back unchanged, and German must give the text paired with it. The active language
// is shared state that outlives a test, so the fixture switches back to English afterwards. A GUI
// application is set up once, before the first lookup.
class HostOpsCatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FileManTesting::EnsureGuiApplication(); }
  // Runs even when an expectation has failed, so a later test does not start with German texts.
  void TearDown() override { Translation::UseLanguage(QStringLiteral("en")); }
};

TEST_F(HostOpsCatalogueTest, EveryTextInBothLanguages) {
  struct Case {
    const char* english;
    const char* german;
  };
  // The English text is itself the lookup key, so wording, "\n" and "%s" must all match. Each
  // German text has as many "%s" as its English one, because the arguments are filled in by
  // position.
  const Case cases[] = {
      {"Shredding File", "Datei wird geschreddert"},
      {"Unable to open the File!", "Die Datei kann nicht geöffnet werden!"},
      {"Unable to overwrite the File!\n%s", "Die Datei kann nicht überschrieben werden!\n%s"},
      {"Uploading Files", "Dateien werden hochgeladen"},
      {"Extracting Files", "Dateien werden extrahiert"},
      {"Extracting File", "Datei wird extrahiert"},
      {"Error while Copying File %s\n", "Fehler beim Kopieren der Datei %s\n"},
      {"A File with that name already exists!", "Eine Datei mit diesem Namen existiert bereits!"},
      {"The name %s holds a backslash (\\), which cannot be part of a name in the safe!",
       "Der Name %s enthält einen umgekehrten Schrägstrich (\\), der in einem Namen im Safe nicht stehen kann!"},
      {"Error while Extracting %s to %s\n%s", "Fehler beim Extrahieren von %s nach %s\n%s"},
      {"This name cannot be used for a file or folder on the PC!",
       "Dieser Name kann für eine Datei oder einen Ordner auf dem PC nicht verwendet werden!"},
      {"No more free space available!", "Kein freier Speicherplatz mehr verfügbar!"},
      {"Error while Copying File %s to %s\n%s", "Fehler beim Kopieren der Datei %s nach %s\n%s"},
      {"A Folder with this name already exists!", "Ein Ordner mit diesem Namen existiert bereits!"},
      {"Unhandled Exception", "Unbehandelte Ausnahme"},
      {"This document is Secured and cannot be opened using an external application!",
       "Dieses Dokument ist gesichert und kann nicht mit einer externen Anwendung geöffnet werden!"},
      {"No free name for a temporary copy was found in %s!",
       "In %s wurde kein freier Name für eine temporäre Kopie gefunden!"},
  };
  for (const Case& c : cases) {
    // Has to be set again for each row, since the row before ended in German.
    Translation::UseLanguage(QStringLiteral("en"));
    EXPECT_EQ(Translation::Translate(c.english), QString::fromUtf8(c.english));
    Translation::UseLanguage(QStringLiteral("de"));
    // The German literals hold umlauts as UTF-8 bytes; reading them as Latin-1 would turn each
    // umlaut into two characters and fail the comparison.
    EXPECT_EQ(Translation::Translate(c.english), QString::fromUtf8(c.german));
  }
}

}  // namespace
