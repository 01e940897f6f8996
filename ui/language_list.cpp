/*
 * Builds two parallel lists, names and codes, in which an index means the same language. The
 * entries come from a fixed table or from the installed catalogues, and English names are
 * translated as they are added. The names therefore stay in the language of that moment until
 * Rebuild runs again, which also drops entries added from outside.
 */
#include "ui/language_list.h"

#include "ui/core/translation.h"
#include "ui/languages_ex.h"

namespace {

struct FixedLanguage {
  const char* code;
  const char* name;
};

// The English names serve as message ids in the languages domain.
constexpr FixedLanguage kFixedLanguages[] = {
    {"da", "Danish"},  {"de", "German"}, {"en", "English"},   {"es", "Spanish"}, {"fr", "French"},
    {"it", "Italian"}, {"nl", "Dutch"},  {"no", "Norwegian"}, {"ru", "Russian"}, {"sv", "Swedish"},
};

// The name shown for an installed code that no locale is known for.
constexpr const char* kUnknownLanguage = "<unknown>";

QString TranslatedName(const QString& englishName) {
  return Translation::TranslateIn(Translation::LanguagesDomain, englishName);
}

QString EnglishNameOfCode(const QString& code) {
  const std::optional<QLocale> locale = SystemLanguages().LocaleOfCode(code);
  return locale ? TLanguagesEx::NameOfLocale(*locale) : QString::fromLatin1(kUnknownLanguage);
}

int IndexOf(const QStringList& list, const QString& text) {
  for (int i = 0; i < list.size(); ++i) {
    if (list[i].compare(text, Qt::CaseInsensitive) == 0) {
      return i;
    }
  }
  return -1;
}

}  // namespace

TGTLanguageList::TGTLanguageList() { Rebuild(); }

void TGTLanguageList::Rebuild() {
  names_.clear();
  codes_.clear();
  if (useInstalled_) {
    AddInstalledLanguages();
  } else {
    AddFixedLanguages();
  }
}

void TGTLanguageList::AddFixedLanguages() {
  for (const FixedLanguage& language : kFixedLanguages) {
    Add(TranslatedName(QString::fromLatin1(language.name)), QString::fromLatin1(language.code));
  }
}

void TGTLanguageList::AddInstalledLanguages() {
  const QString english = QStringLiteral("en");
  const QStringList installed = Translation::InstalledLanguages(Translation::DefaultDomain);
  for (const QString& code : installed) {
    Add(TranslatedName(EnglishNameOfCode(code)), code);
  }
  // English is offered even without a catalogue, since a message without a translation shows its
  // id. It then comes last.
  if (!installed.contains(english)) {
    Add(TranslatedName(EnglishNameOfCode(english)), english);
  }
}

void TGTLanguageList::Add(const QString& name, const QString& code) {
  names_.append(name);
  codes_.append(code);
}

// Names may repeat, as when several codes are unknown; the first entry wins.
QString TGTLanguageList::CodeOfName(const QString& name) const {
  const int index = IndexOf(names_, name);
  return index < 0 ? QString() : codes_[index];
}

int TGTLanguageList::IndexOfCode(const QString& code) const {
  const int index = IndexOf(codes_, code);
  // "de_DE" is tried whole and then as "de". The reverse does not hold: "pt" does not find
  // "pt_BR".
  if (index >= 0 || code.size() <= 2) {
    return index;
  }
  return IndexOf(codes_, code.left(2));
}

QString TGTLanguageList::NameOfCode(const QString& code) const {
  const int index = IndexOfCode(code);
  return index < 0 ? QString() : names_[index];
}

void TGTLanguageList::SetUseInstalled(bool useInstalled) {
  if (useInstalled != useInstalled_) {
    useInstalled_ = useInstalled;
    Rebuild();
  }
}

// The list is built at the first call, with names in the language current then.
TGTLanguageList& LanguageList() {
  static TGTLanguageList list;
  return list;
}
