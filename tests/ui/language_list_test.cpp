/*
 * Exercises TGTLanguageList, which offers languages by name and code from either a fixed list or
 * the installed catalogues, and TLanguagesEx, which maps codes to locales and names. Names are
 * built in the language current at that moment, so after a language switch they change only with
 * Rebuild. The list tests change two global settings, the locale folder and the current language,
 * which their fixture resets around each test.
 */
#include "ui/language_list.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "ui/core/translation.h"
#include "ui/languages_ex.h"

namespace {

// Remembers the locale folder before each test and restores it afterwards, because a test may
// point the program at its own temporary folder.
class LanguageListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    defaultFolder_ = Translation::LocaleDirectory();
    Translation::UseLanguage(QStringLiteral("en"));
  }
  // Runs before the members are destroyed, so the program no longer refers to the temporary folder
  // when QTemporaryDir removes it.
  void TearDown() override {
    Translation::SetLocaleDirectory(defaultFolder_);
    Translation::UseLanguage(QStringLiteral("en"));
  }

  // Points the program at a locale folder with a catalogue of the default domain for each code.
  void InstallCatalogues(const QStringList& codes) {
    for (const QString& code : codes) {
      const QString target = folder_.filePath(code + QStringLiteral("/LC_MESSAGES"));
      ASSERT_TRUE(QDir().mkpath(target));
      QFile catalogue(target + QStringLiteral("/default.mo"));
      // Opening for writing creates an empty file. That is enough for the code to be listed, but
      // it supplies no translated names.
      ASSERT_TRUE(catalogue.open(QIODevice::WriteOnly));
    }
    Translation::SetLocaleDirectory(folder_.path());
  }

  static QStringList Names(const TGTLanguageList& list) {
    QStringList names;
    for (int i = 0; i < list.Count(); ++i) {
      names << list.Name(i);
    }
    return names;
  }

  static QStringList Codes(const TGTLanguageList& list) {
    QStringList codes;
    for (int i = 0; i < list.Count(); ++i) {
      codes << list.Code(i);
    }
    return codes;
  }

  QString defaultFolder_;
  QTemporaryDir folder_;
};

// The order follows the codes, not the names, so it stays the same in every language: "de" is
// second whether it reads German or Deutsch.
TEST_F(LanguageListTest, StartsWithTheFixedListNamedInTheCurrentLanguage) {
  TGTLanguageList list;
  EXPECT_FALSE(list.UseInstalled());
  EXPECT_EQ(Codes(list), (QStringList{"da", "de", "en", "es", "fr", "it", "nl", "no", "ru", "sv"}));
  EXPECT_EQ(Names(list), (QStringList{"Danish", "German", "English", "Spanish", "French", "Italian", "Dutch",
                                      "Norwegian", "Russian", "Swedish"}));
  Translation::UseLanguage(QStringLiteral("de"));
  list.Rebuild();
  EXPECT_EQ(Names(list), (QStringList{"Dänisch", "Deutsch", "Englisch", "Spanisch", "Französisch", "Italienisch",
                                      "Niederländisch", "Norwegisch", "Russisch", "Schwedisch"}));
}

// English is offered although the folder has no catalogue for it, since the message ids are
// English already. It is appended after the installed codes.
TEST_F(LanguageListTest, ListsInstalledCataloguesAndEnglishLast) {
  InstallCatalogues({"de", "fr"});
  TGTLanguageList list;
  list.SetUseInstalled(true);
  EXPECT_EQ(Codes(list), (QStringList{"de", "fr", "en"}));
  EXPECT_EQ(Names(list), (QStringList{"German", "French", "English"}));
}

// An installed "en" keeps its place among the others and is not appended again. The name of
// "pt_BR" leaves the country out.
TEST_F(LanguageListTest, AddsEnglishOnlyOnce) {
  InstallCatalogues({"de", "en", "pt_BR"});
  TGTLanguageList list;
  list.SetUseInstalled(true);
  EXPECT_EQ(Codes(list), (QStringList{"de", "en", "pt_BR"}));
  EXPECT_EQ(Names(list), (QStringList{"German", "English", "Portuguese"}));
}

// A code without a known locale stays in the list under a placeholder name instead of being
// dropped.
TEST_F(LanguageListTest, NamesAnInstalledCodeWithoutLocaleAsUnknown) {
  InstallCatalogues({"qq"});
  TGTLanguageList list;
  list.SetUseInstalled(true);
  EXPECT_EQ(Names(list), (QStringList{"<unknown>", "English"}));
  Translation::UseLanguage(QStringLiteral("de"));
  list.Rebuild();  // the folder holds no German names: the names stay English
  EXPECT_EQ(Names(list), (QStringList{"<unknown>", "English"}));
}

// The ten fixed entries and the added one make 11. Setting the value it already has keeps the
// added entry; a real change rebuilds the list and loses it.
TEST_F(LanguageListTest, RebuildsOnlyWhenTheSourceChanges) {
  TGTLanguageList list;
  list.Add(QStringLiteral("Klingon"), QStringLiteral("tlh"));
  list.SetUseInstalled(false);
  EXPECT_EQ(list.Count(), 11);
  list.SetUseInstalled(true);
  EXPECT_EQ(Codes(list), (QStringList{"de", "en"}));  // the catalogues beside the program
}

// A code with a country falls back to its language, so "de_AT" finds German. "pt_BR" finds nothing
// because the fixed list has no Portuguese. The three-letter "nor" finds "no", while an unknown or
// empty code gives an empty name.
TEST_F(LanguageListTest, LooksUpNamesAndCodesIgnoringCase) {
  TGTLanguageList list;
  struct {
    const char* code;
    const char* name;
  } byCode[] = {
      {"de", "German"}, {"DE", "German"}, {"de_DE", "German"}, {"de_AT", "German"},  {"pt_BR", ""}, {"x", ""},
      {"xyz", ""},      {"", ""},         {"sv", "Swedish"},   {"nor", "Norwegian"},
  };
  for (const auto& c : byCode) {
    EXPECT_EQ(list.NameOfCode(QString::fromLatin1(c.code)), QString::fromLatin1(c.name)) << c.code;
  }
  EXPECT_EQ(list.CodeOfName(QStringLiteral("german")), QStringLiteral("de"));
  EXPECT_EQ(list.CodeOfName(QStringLiteral("Klingon")), QString());
  // The list accepts a second entry with the same name.
  list.Add(QStringLiteral("German"), QStringLiteral("de_CH"));
  EXPECT_EQ(list.CodeOfName(QStringLiteral("German")), QStringLiteral("de"));  // the first entry wins
}

// A bare language code stands for its main country, so "en" gives the United States.
TEST(LanguagesEx, FindsTheLocaleOfACodeWithOrWithoutCountry) {
  const TLanguagesEx& languages = SystemLanguages();
  struct {
    const char* code;
    QLocale::Language language;
    QLocale::Territory territory;
  } known[] = {
      {"de", QLocale::German, QLocale::Germany},       {"de_AT", QLocale::German, QLocale::Austria},
      {"en", QLocale::English, QLocale::UnitedStates}, {"pt_BR", QLocale::Portuguese, QLocale::Brazil},
      {"fr_CA", QLocale::French, QLocale::Canada},
  };
  for (const auto& c : known) {
    const std::optional<QLocale> locale = languages.LocaleOfCode(QString::fromLatin1(c.code));
    ASSERT_TRUE(locale) << c.code;
    EXPECT_EQ(locale->language(), c.language) << c.code;
    EXPECT_EQ(locale->territory(), c.territory) << c.code;
  }
  // Unlike the language list, this lookup minds case, so "DE" fails. An unknown country fails as a
  // whole: "de_QQ" does not fall back to "de".
  for (const char* unknown : {"qq", "de_QQ", "", "DE"}) {
    EXPECT_FALSE(languages.LocaleOfCode(QString::fromLatin1(unknown))) << unknown;
  }
}

// The country is added only when it is not the language's main one. For Portuguese that is Brazil,
// so Portugal is named.
TEST(LanguagesEx, NamesALocaleByLanguageAndCountryWhenItIsNotTheMainOne) {
  EXPECT_EQ(TLanguagesEx::NameOfLocale(QLocale(QStringLiteral("de_DE"))), QStringLiteral("German"));
  EXPECT_EQ(TLanguagesEx::NameOfLocale(QLocale(QStringLiteral("de_AT"))), QStringLiteral("German (Austria)"));
  EXPECT_EQ(TLanguagesEx::NameOfLocale(QLocale(QStringLiteral("pt_PT"))), QStringLiteral("Portuguese (Portugal)"));
}

}  // namespace
