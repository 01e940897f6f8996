/*
 * Checks message lookup through Translation: switching languages at run time, surviving a reset of
 * the process locale, falling back to the message id, and listing the installed catalogues.
 * Language and locale folder are state shared by the whole process, so the fixture remembers the
 * folder before each test and puts back both folder and English afterwards. Tests that need other
 * languages copy the German catalogue into a temporary folder under another code, so a German
 * answer proves that this folder was read.
 */
#include "ui/core/translation.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <clocale>
#include <cstring>

namespace {

class TranslationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::setlocale(LC_ALL, "C");  // as a program started without any locale set runs
    defaultFolder_ = Translation::LocaleDirectory();
  }
  void TearDown() override {
    // The folder goes back first, so that English is chosen against the program's own catalogues;
    // a test's temporary folder is already deleted when its body has ended.
    Translation::SetLocaleDirectory(defaultFolder_);
    Translation::UseLanguage(QStringLiteral("en"));
  }

  // A locale folder holding the program's German catalogues under each of the codes.
  static void InstallGermanAs(const QTemporaryDir& folder, const QStringList& codes) {
    // The source is whatever LocaleDirectory() names at the time, so call this before
    // SetLocaleDirectory points at the new folder. A failed ASSERT returns from this helper only,
    // not from the test.
    for (const QString& code : codes) {
      const QString target = folder.filePath(code + QStringLiteral("/LC_MESSAGES"));
      ASSERT_TRUE(QDir().mkpath(target));
      ASSERT_TRUE(QFile::copy(Translation::LocaleDirectory() + QStringLiteral("/de/LC_MESSAGES/default.mo"),
                              target + QStringLiteral("/default.mo")));
    }
  }

  QString defaultFolder_;
};

TEST_F(TranslationTest, SwitchesLanguageAtRunTimeUnderTheCLocale) {
  // No UseLanguage call comes before this, so English must be in force from the program's start or
  // from an earlier TearDown.
  EXPECT_EQ(Translation::CurrentLanguage(), QStringLiteral("en"));
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Cancel"));

  Translation::UseLanguage(QStringLiteral("de"));
  EXPECT_EQ(Translation::CurrentLanguage(), QStringLiteral("de"));
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Abbrechen"));
  EXPECT_EQ(Translation::Translate("Confirm"), QStringLiteral("Bestätigen"));  // UTF-8 whatever the C locale says
  EXPECT_EQ(Translation::TranslateIn(Translation::LanguagesDomain, QStringLiteral("German")),
            QStringLiteral("Deutsch"));

  Translation::UseLanguage(QStringLiteral("en"));
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Cancel"));
  EXPECT_EQ(Translation::TranslateIn(Translation::LanguagesDomain, QStringLiteral("German")), QStringLiteral("German"));
}

TEST_F(TranslationTest, KeepsTranslatingAfterTheProcessLocaleIsResetToC) {
  Translation::UseLanguage(QStringLiteral("de"));
  std::setlocale(LC_ALL, "C");  // what QApplication does in an environment without LANG
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Abbrechen"));
  // With a null locale setlocale only reports the current one. The lookup above has to come first:
  // it is what moves LC_MESSAGES away from "C" again, under which gettext hands back ids
  // untranslated.
  EXPECT_STRNE(std::setlocale(LC_MESSAGES, nullptr), "C");
}

TEST_F(TranslationTest, AnswersUnknownAndEmptyIdsWithThemselves) {
  Translation::UseLanguage(QStringLiteral("de"));
  EXPECT_EQ(Translation::Translate("No such message in any catalogue"),
            QStringLiteral("No such message in any catalogue"));
  // A .mo catalogue stores its header under the empty id, so a plain gettext lookup would return
  // that header.
  EXPECT_EQ(Translation::Translate(""), QString());  // not the catalogue's header
  Translation::UseLanguage(QStringLiteral("xx"));
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Cancel"));
}

TEST_F(TranslationTest, KeepsPlaceholdersOfFormatTexts) {
  Translation::UseLanguage(QStringLiteral("de"));
  // The id must match the catalogue's entry exactly, line breaks included; one changed character
  // gives the English text back and the check on the German opening fails.
  const QString serious = Translation::Translate(
      "The Kelvane application encountered a serious problem:\n\n%s\n\nActions that may have caused this error "
      "include:\n\n- improper removal of the USB device while the application is running\n- shutting off the PC "
      "without first quitting the application\n- hardware or operating system failure while the application is "
      "running\n\nThe application was able to partially recover from this crash and restore\nat least some of "
      "your data. You should now login at the admin level and:\n\n- backup all the data you wish to save\n- "
      "reformat the EFS file system\n- restore from the backup\n\nClick HELP for information on available "
      "support options.");
  EXPECT_TRUE(serious.startsWith(QStringLiteral("Die Anwendung Kelvane")));
  // The id has one %s, so the translation must have one too: with none the error's detail would be
  // lost, with two the formatting would read an argument that was not passed.
  EXPECT_EQ(serious.count(QStringLiteral("%s")), 1);
}

TEST_F(TranslationTest, ListsTheLanguagesWithACatalogue) {
  EXPECT_EQ(Translation::InstalledLanguages(Translation::DefaultDomain), (QStringList{"de", "en"}));

  QTemporaryDir folder;
  // Installed as "fr", "da" but expected as "da", "fr": the list is sorted and does not follow the
  // order of creation.
  InstallGermanAs(folder, {"fr", "da"});
  ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("it/LC_MESSAGES"))));  // a folder without catalogue
  Translation::SetLocaleDirectory(folder.path());
  EXPECT_EQ(Translation::InstalledLanguages(Translation::DefaultDomain), (QStringList{"da", "fr"}));
  // InstallGermanAs copies only default.mo, so for the language names' domain the same folder
  // counts as empty.
  EXPECT_TRUE(Translation::InstalledLanguages(Translation::LanguagesDomain).isEmpty());
}

TEST_F(TranslationTest, LooksUpInTheLocaleFolderLastSet) {
  // French has no catalogue yet, so the id comes back. The language is not set again after the
  // folder changes, so the second lookup passes only if no earlier binding or miss is kept.
  Translation::UseLanguage(QStringLiteral("fr"));
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Cancel"));

  QTemporaryDir folder;
  InstallGermanAs(folder, {"fr"});
  Translation::SetLocaleDirectory(folder.path());
  EXPECT_EQ(Translation::Translate("Cancel"), QStringLiteral("Abbrechen"));
}

}  // namespace
