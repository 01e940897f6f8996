#pragma once
// The program's texts in the user's language, looked up in GNU gettext catalogues:
// <locale folder>/<code>/LC_MESSAGES/<domain>.mo, the locale folder lying beside the executable.
// The language switches at run time; every lookup after UseLanguage sees the new catalogues.
#include <QString>
#include <QStringList>

namespace Translation {

// Every user-visible text of the program.
inline constexpr const char* DefaultDomain = "default";
// The names of the languages.
inline constexpr const char* LanguagesDomain = "languages";

// The folder holding one sub-folder per language code; "locale" beside the executable unless set.
QString LocaleDirectory();
void SetLocaleDirectory(const QString& folder);

// Switches every later lookup to the catalogues of the code ("en", "de", "pt_BR").
// The program starts in "en".
void UseLanguage(const QString& code);
QString CurrentLanguage();

// The translation of a message id in the default domain, or the id itself when there is none.
QString Translate(const char* msgid);
QString Translate(const QString& msgid);
QString TranslateIn(const char* domain, const QString& msgid);

// Codes of the languages with a catalogue of the domain, in alphabetical order.
QStringList InstalledLanguages(const char* domain);

}  // namespace Translation

// Marks a message id where it is written, for translation later (by the form translator, or a
// Translate call that takes the id from a table).
constexpr const char* N_(const char* msgid) { return msgid; }
