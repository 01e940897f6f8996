/*
 * Turns byte counts and stored times into text for display, with a translated fallback for times
 * that can't be converted.
 */
#include "fileman/display_text.h"

#include <QLocale>
#include <ctime>
#include <cwchar>

#include "platform/wall_clock.h"
#include "ui/core/translation.h"

namespace {

QString FormatFraction(double value, const char* unit) {
  QLocale locale;
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 2) + u' ' + QLatin1String(unit);
}

}  // namespace

QString FormatSize(int64_t size) {
  if (size < 0x400) return QString::number(size) + QLatin1String(" B");
  // The unit is chosen before rounding: 1048575 bytes is still below the MB step, and 1023.999
  // shows as 1024.00 KB.
  if (size < 0x100000) return FormatFraction(static_cast<double>(size) * (1.0 / 1024), "KB");
  if (size < 0x40000000) return FormatFraction(static_cast<double>(size) * (1.0 / 1048576), "MB");
  return FormatFraction(static_cast<double>(size) * (1.0 / 1073741824), "GB");
}

QString FormatTime(int32_t time) {
  // Stored times count from 1970; a negative one only comes from a damaged entry.
  const std::optional<std::tm> local = time < 0 ? std::nullopt : Platform::LocalCalendarTime(time);
  if (!local) return Translation::Translate("Invalid Time");
  wchar_t text[260];
  // The result is 0 if the text doesn't fit; passing the length on then gives an empty string
  // instead of reading an undefined buffer.
  const std::size_t length = std::wcsftime(text, sizeof text / sizeof text[0], L"%c", &*local);
  return QString::fromWCharArray(text, static_cast<qsizetype>(length));
}
