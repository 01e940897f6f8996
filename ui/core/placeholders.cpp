/*
 * Copies the format character by character, putting arguments in as it goes: "%s of %d" with the
 * one argument "3" gives "3 of %d".
 */
#include "ui/core/placeholders.h"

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
