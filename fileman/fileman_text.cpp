#include "fileman/fileman_text.h"

#include <libintl.h>

#include <clocale>
#include <cstring>

QString TranslateFileManText(const char* msgid) {
  // glibc honours the chosen language (LANGUAGE) only while LC_MESSAGES is not "C"; "C.UTF-8"
  // leaves untranslated texts alike. Checked on each look-up: a QGuiApplication resets the locale.
  const char* messages = std::setlocale(LC_MESSAGES, nullptr);
  if (messages && (std::strcmp(messages, "C") == 0 || std::strcmp(messages, "POSIX") == 0)) {
    std::setlocale(LC_MESSAGES, "C.UTF-8");
  }
  return QString::fromUtf8(dgettext("default", msgid));
}

QString FillPlaceholders(const QString& format, std::initializer_list<QString> args) {
  QString result;
  result.reserve(format.size());
  auto next = args.begin();
  for (qsizetype i = 0; i < format.size(); ++i) {
    const bool placeholder =
        format[i] == u'%' && i + 1 < format.size() && (format[i + 1] == u's' || format[i + 1] == u'd');
    if (placeholder && next != args.end()) {
      result += *next++;
      ++i;
    } else {
      result += format[i];
    }
  }
  return result;
}
