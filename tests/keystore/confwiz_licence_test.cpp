/*
 * Checks which licence text the wizard shows: the built-in English one, the German one, or an
 * eula.rtf written to a temporary locale folder. UseLicenceOf points the translation at that
 * folder and selects the made-up language "xx" before the wizard is created. The locale folder is
 * shared state outside the fixture, so SetUp remembers it and TearDown puts it back.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include "keystore/confwiz_fixture.h"
#include "keystore/ui/licence_text.h"
#include "ui/core/translation.h"

namespace {

const QString kEnglishHeading = QStringLiteral("Kelvane End User Licence Agreement");

class ConfWizLicenceTest : public ConfWizTest {
 protected:
  void SetUp() override {
    ConfWizTest::SetUp();
    installedFolder_ = Translation::LocaleDirectory();
  }
  // Restores the folder before the base class cleans up; the temporary one is deleted with the
  // fixture.
  void TearDown() override {
    Translation::SetLocaleDirectory(installedFolder_);
    ConfWizTest::TearDown();
  }

  // A locale folder whose language "xx" has the given eula.rtf.
  void UseLicenceOf(const QByteArray& contents) {
    const QString folder = locales_.filePath(QStringLiteral("xx/LC_MESSAGES"));
    // A failed ASSERT returns from this helper alone, and the calling test goes on.
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/eula.rtf"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
    file.close();
    Translation::SetLocaleDirectory(locales_.path());
    Translation::UseLanguage(QStringLiteral("xx"));
  }

  static QString Licence(const TfmConfWiz& wizard) { return wizard.mmLicense->toPlainText(); }

  QString installedFolder_;
  QTemporaryDir locales_;
};

TEST_F(ConfWizLicenceTest, EnglishHasNoFileAndShowsTheBuiltInLicence) {
  ASSERT_FALSE(QFile::exists(LicenceFilePath()));
  TfmConfWiz wizard;
  wizard.show();
  EXPECT_TRUE(Licence(wizard).startsWith(kEnglishHeading)) << Licence(wizard).left(80).toStdString();
  EXPECT_TRUE(wizard.mmLicense->isReadOnly());
  EXPECT_TRUE(Licence(wizard).contains(QStringLiteral("No warranty")));
}

TEST_F(ConfWizLicenceTest, GermanShowsItsOwnLicenceAndSwitchesBack) {
  Translation::UseLanguage(QStringLiteral("de"));
  TfmConfWiz wizard;
  wizard.show();
  EXPECT_TRUE(Licence(wizard).startsWith(QStringLiteral("Kelvane Endbenutzer-Lizenzvertrag")));
  EXPECT_TRUE(Licence(wizard).contains(QStringLiteral("Gewährleistung")));

  Translation::UseLanguage(QStringLiteral("en"));
  // Retranslate has to replace the licence as well as the captions, here in a wizard already
  // shown.
  wizard.Retranslate();
  EXPECT_TRUE(Licence(wizard).startsWith(kEnglishHeading));
}

TEST_F(ConfWizLicenceTest, ReadsTheLanguagesFileWithItsFormatting) {
  // In RTF \'e9 is the byte E9, which is é in the ANSI code page. The closing \par must not show
  // up as an empty line at the end.
  UseLicenceOf("{\\rtf1\\ansi {\\b Bold} terms caf\\'e9\\par}");
  TfmConfWiz wizard;
  wizard.show();
  EXPECT_EQ(Licence(wizard), QStringLiteral("Bold terms café"));
  QTextCursor cursor(wizard.mmLicense->document());
  // charFormat describes the character before the cursor, so the cursor first steps over the "B".
  cursor.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);
}

// Without the RTF header the contents count as plain text, and the line break survives.
TEST_F(ConfWizLicenceTest, ShowsAFileThatIsNotRichTextAsItStands) {
  UseLicenceOf("Plain terms.\nSecond line.");
  TfmConfWiz wizard;
  wizard.show();
  EXPECT_EQ(Licence(wizard), QStringLiteral("Plain terms.\nSecond line."));
}

// The path exists but cannot be opened as a file, so the fallback must not depend on the path
// being absent.
TEST_F(ConfWizLicenceTest, FallsBackWhenTheLanguagesFileCannotBeOpened) {
  Translation::SetLocaleDirectory(locales_.path());
  Translation::UseLanguage(QStringLiteral("xx"));
  ASSERT_TRUE(QDir().mkpath(LicenceFilePath()));  // a folder where the file should be
  TfmConfWiz wizard;
  wizard.show();
  EXPECT_TRUE(Licence(wizard).startsWith(kEnglishHeading));
}

}  // namespace
