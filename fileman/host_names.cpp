/*
 * Converts names between the disk's bytes, the program's text and the safe. HostPathFromBytes and
 * HostPathBytes are a pair: a byte that one carries as a lone surrogate, the other turns back into
 * the same byte. VisibleHostName goes one way only, as its "%XX" is not read back here.
 * HostChildPath and RequireNameStorableInSafe refuse names that would act as a path on the other
 * side.
 */
#include "fileman/host_names.h"

#include <QDir>
#include <QFileInfo>

#include "fileman/fileman_errors.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

constexpr char16_t kCarriedByteBase = 0xDC00;  // + a byte of 0x80 to 0xFF

// Valid UTF-8 never yields a lone unit in this range, since Utf8SequenceLength refuses encoded
// surrogates: ED B2 80 would otherwise read as a carried 0x80. The low half of a real pair can
// fall in it, so callers test for that as well.
bool IsCarriedByte(char16_t unit) { return unit >= 0xDC80 && unit <= 0xDCFF; }

// The length of the valid UTF-8 sequence at the start of bytes, or 0 when it is not one.
size_t Utf8SequenceLength(std::string_view bytes, char32_t& code) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
  // Needs at least one byte; callers check for empty input.
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    code = lead;
    return 1;
  }
  size_t length = 0;
  char32_t minimum = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // E2 82 AC goes from 0x02 to 0x82 to 0x20AC, which is above the minimum of 0x800.
    code = (code << 6) | (byte(i) & 0x3F);
  }
  // Overlong forms, encoded surrogates and code points beyond Unicode are not valid UTF-8.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

QString HostPathFromBytes(std::string_view bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  while (!bytes.empty()) {
    char32_t code = 0;
    const size_t length = Utf8SequenceLength(bytes, code);
    if (length == 0) {
      // Carries one byte and tries the next afresh: E2 82 41 becomes U+DCE2, U+DC82 and "A".
      text += QChar(static_cast<char16_t>(kCarriedByteBase + static_cast<unsigned char>(bytes[0])));
      bytes.remove_prefix(1);
      continue;
    }
    text += QString::fromUcs4(&code, 1);
    bytes.remove_prefix(length);
  }
  return text;
}

std::string HostPathBytes(const QString& path) {
  std::string bytes;
  QString run;  // characters between carried bytes, converted together
  const auto flush = [&] {
    // Both halves of a surrogate pair must be converted in one run; each alone would become "?".
    bytes += run.toStdString();
    run.clear();
  };
  for (qsizetype i = 0; i < path.size(); ++i) {
    const char16_t unit = path[i].unicode();
    // U+1F480 is the pair D83D DC80, whose low half is part of the character and no carried 0x80.
    const bool paired = QChar::isLowSurrogate(unit) && i > 0 && QChar::isHighSurrogate(path[i - 1].unicode());
    if (IsCarriedByte(unit) && !paired) {
      flush();
      bytes += static_cast<char>(unit - kCarriedByteBase);
    } else {
      run += QChar(unit);
    }
  }
  flush();
  return bytes;
}

QString VisibleHostName(const QString& text) {
  QString visible;
  visible.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t unit = text[i].unicode();
    const bool paired = QChar::isLowSurrogate(unit) && i > 0 && QChar::isHighSurrogate(text[i - 1].unicode());
    if (IsCarriedByte(unit) && !paired) {
      // The first percent sign stays as text and %1 takes the value, so 0xE9 gives "%e9", then
      // "%E9".
      visible += QStringLiteral("%%1").arg(unit - kCarriedByteBase, 2, 16, QChar(u'0')).toUpper();
    } else {
      visible += QChar(unit);
    }
  }
  return visible;
}

// cleanPath drops a trailing slash, so "/a/b/" gives "b" rather than an empty name.
QString HostFileName(const QString& path) { return QFileInfo(QDir::cleanPath(path)).fileName(); }

WideString HostChildPath(const WideString& folder, const WideString& name) {
  if (name.empty() || name == u"." || name == u".." ||
      name.find_first_of(std::u16string_view(u"/\0", 2)) != WideString::npos) {
    return {};
  }
  // Folder "/" with name "a" gives "/a", not "//a".
  return folder.ends_with(u'/') ? folder + name : folder + u'/' + name;
}

void RequireNameStorableInSafe(const QString& hostPath) {
  // Looks at the last component only; a backslash in a parent folder's name does not raise.
  const QString name = HostFileName(hostPath);
  if (!name.contains(u'\\')) return;
  throw FileManErrors::Err(
      FillPlaceholders(
          Translation::Translate("The name %s holds a backslash (\\), which cannot be part of a name in the safe!"),
          {name})
          .toStdU16String());
}
