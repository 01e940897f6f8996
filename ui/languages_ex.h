#pragma once
// The locales the system knows, by language code: every locale is entered under its ISO 639
// code ("de") and under that code joined with its ISO 3166 country code ("de_DE"). A code that
// several locales share keeps the first one entered; a language's main locale comes first.
#include <QLocale>
#include <QMap>
#include <QString>
#include <optional>

class TLanguagesEx {
 public:
  TLanguagesEx();  // builds the code map

  // The locale of a code with or without its country part; none when the code is unknown.
  std::optional<QLocale> LocaleOfCode(const QString& code) const;

  // The English name of a locale: the language, with the country in brackets when it is not
  // the language's main country ("German", "Portuguese (Portugal)").
  static QString NameOfLocale(const QLocale& locale);

 private:
  void BuildLists();

  QMap<QString, QLocale> codes_;
};

// The one instance of the run.
const TLanguagesEx& SystemLanguages();
