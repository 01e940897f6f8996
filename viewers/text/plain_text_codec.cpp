/*
 * Turns the bytes of a plain text file into text with '\n' line ends, and back. Decoding also
 * reports a line ending, which the caller keeps and passes in again when encoding. A separate
 * check tells beforehand whether encoding would replace characters.
 */
#include "viewers/text/plain_text_codec.h"

#include "platform/ansi_codepage.h"

namespace {

// Judges by the first '\n', the byte before it and the first '\r'. "a\rb\nc" has '\r' at 1 and
// '\n' at 3, so it gives Cr; bytes without a line break give CrLf.
TLineEnding FirstLineEnding(const QByteArray& bytes) {
  const qsizetype at = bytes.indexOf('\n');
  const qsizetype cr = bytes.indexOf('\r');
  if (at < 0) return cr < 0 ? TLineEnding::CrLf : TLineEnding::Cr;
  if (at > 0 && bytes[at - 1] == '\r') return TLineEnding::CrLf;
  if (cr >= 0 && cr < at) return TLineEnding::Cr;
  return TLineEnding::Lf;
}

QString EndingText(TLineEnding ending) {
  switch (ending) {
    case TLineEnding::Lf:
      return QStringLiteral("\n");
    case TLineEnding::Cr:
      return QStringLiteral("\r");
    case TLineEnding::CrLf:
      break;
  }
  return QStringLiteral("\r\n");
}

// The five bytes Windows-1252 leaves undefined are read as the control characters of the same
// value; they are written back as those bytes, so that no byte of a file is lost on the way.
bool IsUndefinedByte(char16_t unit) {
  return unit == 0x81 || unit == 0x8D || unit == 0x8F || unit == 0x90 || unit == 0x9D;
}

}  // namespace

TPlainText DecodePlainText(const QByteArray& bytes) {
  TPlainText result;
  result.ending = FirstLineEnding(bytes);
  const WideString wide = Platform::FromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
  QString text = QString::fromStdU16String(wide);
  // Pairs go first, or each "\r\n" would end up as two line breaks.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar(u'\r'), QChar(u'\n'));
  result.text = text;
  return result;
}

QByteArray EncodePlainText(const QString& text, TLineEnding ending) {
  QString lines = text;
  lines.replace(QChar(u'\n'), EndingText(ending));
  const std::u16string units = lines.toStdU16String();
  QByteArray result;
  result.reserve(qsizetype(units.size()));
  size_t start = 0;
  auto convertUpTo = [&](size_t end) {
    if (end == start) return;
    const std::optional<std::string> bytes = Platform::ToAnsiString(
        std::u16string_view(units).substr(start, end - start), Platform::Unrepresentable::Replace);
    if (bytes) result.append(bytes->data(), qsizetype(bytes->size()));
  };
  // Converts the stretches between undefined units: "ab", 0x81, "c" converts units 0 and 1,
  // appends the byte 0x81, and leaves "c" to the last call.
  for (size_t at = 0; at < units.size(); ++at) {
    if (!IsUndefinedByte(units[at])) continue;
    convertUpTo(at);
    result.append(char(units[at]));
    start = at + 1;
  }
  convertUpTo(units.size());
  return result;
}

bool PlainTextLosesCharacters(const QString& text) {
  std::u16string units = text.toStdU16String();
  // These five units are written as bytes, not as '?'.
  std::erase_if(units, IsUndefinedByte);
  return !Platform::IsAnsiRepresentable(units);
}
