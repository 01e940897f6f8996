#include "viewers/text/plain_text_codec.h"

#include "platform/ansi_codepage.h"

namespace {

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

}  // namespace

TPlainText DecodePlainText(const QByteArray& bytes) {
  TPlainText result;
  result.ending = FirstLineEnding(bytes);
  const WideString wide = Platform::FromAnsi(std::string_view(bytes.constData(), size_t(bytes.size())));
  QString text = QString::fromStdU16String(wide);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QChar(u'\r'), QChar(u'\n'));
  result.text = text;
  return result;
}

QByteArray EncodePlainText(const QString& text, TLineEnding ending) {
  QString lines = text;
  lines.replace(QChar(u'\n'), EndingText(ending));
  const std::optional<std::string> bytes =
      Platform::ToAnsiString(lines.toStdU16String(), Platform::Unrepresentable::Replace);
  return bytes ? QByteArray(bytes->data(), qsizetype(bytes->size())) : QByteArray();
}

bool PlainTextLosesCharacters(const QString& text) { return !Platform::IsAnsiRepresentable(text.toStdU16String()); }
