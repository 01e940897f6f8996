#include "ui/core/translation.h"

#include <libintl.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <clocale>
#include <cstdlib>
#include <cstring>

// glibc's catalogue generation: raising it makes every translation cached so far stale.
extern "C" int _nl_msg_cat_cntr;

namespace Translation {

namespace {

struct State {
  QString localeDirectory;
  QString language = QStringLiteral("en");
  bool bound = false;
};

State& CurrentState() {
  static State state;
  return state;
}

QString ExecutableFolder() {
  return QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget()).absolutePath();
}

// glibc ignores LANGUAGE while LC_MESSAGES is "C". "C.UTF-8" shows untranslated texts the same way
// and lets LANGUAGE choose the catalogue. Checked on every lookup, because QApplication resets the
// process locale from the environment when it is created.
void LetLanguageChooseCatalogues() {
  const char* current = std::setlocale(LC_MESSAGES, nullptr);
  if (current && (std::strcmp(current, "C") == 0 || std::strcmp(current, "POSIX") == 0)) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
}

void ApplyLanguage() {
  ::setenv("LANGUAGE", CurrentState().language.toUtf8().constData(), 1);
  ++_nl_msg_cat_cntr;
}

void BindDomains() {
  State& state = CurrentState();
  if (state.bound) {
    return;
  }
  const QByteArray folder = QFile::encodeName(LocaleDirectory());
  for (const char* domain : {DefaultDomain, LanguagesDomain}) {
    ::bindtextdomain(domain, folder.constData());
    ::bind_textdomain_codeset(domain, "UTF-8");
  }
  state.bound = true;
  ApplyLanguage();
}

}  // namespace

QString LocaleDirectory() {
  State& state = CurrentState();
  if (state.localeDirectory.isEmpty()) {
    state.localeDirectory = ExecutableFolder() + QStringLiteral("/locale");
  }
  return state.localeDirectory;
}

void SetLocaleDirectory(const QString& folder) {
  State& state = CurrentState();
  state.localeDirectory = QDir(folder).absolutePath();
  state.bound = false;
  BindDomains();
}

void UseLanguage(const QString& code) {
  CurrentState().language = code;
  BindDomains();
  ApplyLanguage();
}

QString CurrentLanguage() { return CurrentState().language; }

QString TranslateIn(const char* domain, const QString& msgid) {
  if (msgid.isEmpty()) {
    return msgid;  // gettext answers the empty id with the catalogue's header
  }
  BindDomains();
  LetLanguageChooseCatalogues();
  return QString::fromUtf8(::dgettext(domain, msgid.toUtf8().constData()));
}

QString Translate(const QString& msgid) { return TranslateIn(DefaultDomain, msgid); }

QString Translate(const char* msgid) { return TranslateIn(DefaultDomain, QString::fromUtf8(msgid)); }

QStringList InstalledLanguages(const char* domain) {
  const QDir folder(LocaleDirectory());
  const QString catalogue = QStringLiteral("/LC_MESSAGES/") + QString::fromLatin1(domain) + QStringLiteral(".mo");
  QStringList codes;
  for (const QString& code : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    if (QFileInfo::exists(folder.filePath(code) + catalogue)) {
      codes << code;
    }
  }
  return codes;
}

}  // namespace Translation
