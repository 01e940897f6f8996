/*
 * Maps language codes, with and without a territory, to Qt's locales and gives locales an English
 * name. The map is filled once in the constructor and shared through SystemLanguages.
 */
#include "ui/languages_ex.h"

#include <algorithm>

namespace {

// A language's own locale ("de" gives de_DE) is the one its bare code stands for.
bool IsMainLocale(const QLocale& locale) { return QLocale(locale.language()).territory() == locale.territory(); }

}  // namespace

TLanguagesEx::TLanguagesEx() { BuildLists(); }

void TLanguagesEx::BuildLists() {
  QList<QLocale> locales = QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript, QLocale::AnyTerritory);
  // The first locale to claim a code keeps it, so main locales must come first: "de" then means
  // de_DE and not de_AT, which is still reached by its full code.
  std::stable_partition(locales.begin(), locales.end(), IsMainLocale);
  for (const QLocale& locale : locales) {
    if (locale.language() == QLocale::C) {
      continue;
    }
    const QString language = QLocale::languageToCode(locale.language()).left(3);
    if (language.isEmpty()) {
      continue;
    }
    const QString withCountry = language + u'_' + QLocale::territoryToCode(locale.territory());
    for (const QString& code : {language, withCountry}) {
      if (!codes_.contains(code)) {
        codes_.insert(code, locale);
      }
    }
  }
}

std::optional<QLocale> TLanguagesEx::LocaleOfCode(const QString& code) const {
  const auto found = codes_.constFind(code);
  if (found == codes_.cend()) {
    return std::nullopt;
  }
  return *found;
}

QString TLanguagesEx::NameOfLocale(const QLocale& locale) {
  const QString language = QLocale::languageToString(locale.language());
  // The territory is named only where it tells more: de_DE gives "German", de_AT "German
  // (Austria)".
  if (IsMainLocale(locale)) {
    return language;
  }
  return language + QStringLiteral(" (") + QLocale::territoryToString(locale.territory()) + u')';
}

const TLanguagesEx& SystemLanguages() {
  static const TLanguagesEx languages;
  return languages;
}
