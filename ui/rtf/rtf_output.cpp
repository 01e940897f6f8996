/*
 * Builds RTF by appending to one byte array, with wordOpen_ as the state its methods share. A
 * control word sets it, and whatever ends that word clears it, so the delimiting space is written
 * just before plain text that needs it. Text goes out one UTF-16 unit at a time, as an escape, a
 * control word or a literal byte.
 */
#include "ui/rtf/rtf_output.h"

#include "ui/rtf/rtf_codepage.h"

namespace Rtf {

void Output::BeginGroup() { Raw("{"); }

void Output::EndGroup() { Raw("}"); }

void Output::Word(std::string_view word) {
  Raw("\\");
  rtf_.append(word.data(), qsizetype(word.size()));
  // Set last, because Raw clears it. The overload with a parameter appends its digits directly,
  // which leaves it set.
  wordOpen_ = true;
}

void Output::Word(std::string_view word, int parameter) {
  Word(word);
  rtf_.append(QByteArray::number(parameter));
}

void Output::Byte(uint8_t byte) {
  constexpr char kDigits[] = "0123456789abcdef";
  const char hex[] = {'\\', '\'', kDigits[byte >> 4], kDigits[byte & 0xF]};
  Raw(std::string_view(hex, sizeof hex));
}

void Output::Text(QStringView text) {
  for (const QChar c : text) Character(c.unicode());
}

void Output::Character(char16_t c) {
  switch (c) {
    case u'\\':
      Raw("\\\\");
      return;
    case u'{':
      Raw("\\{");
      return;
    case u'}':
      Raw("\\}");
      return;
    case u'\t':
      Word("tab");
      return;
    case QChar::LineSeparator:
      Word("line");
      return;
    case QChar::Nbsp:
      Raw("\\~");
      return;
    case QChar::SoftHyphen:
      Raw("\\-");
      return;
    case 0x2011:
      Raw("\\_");
      return;  // non-breaking hyphen
    default:
      break;
  }
  // Control characters without a case above, line feeds included, are dropped.
  if (c < 0x20) return;
  if (c < 0x80) {
    if (wordOpen_) rtf_.append(' ');
    wordOpen_ = false;
    rtf_.append(char(c));
    return;
  }
  // \uN counts in signed 16 bits; the fallback serves readers without Unicode (\uc1).
  Word("u", c > 0x7FFF ? int(c) - 0x10000 : int(c));
  const std::optional<uint8_t> fallback = ToWindows1252(c);
  if (fallback) {
    Byte(*fallback);
  } else {
    // The space merely ends the word; the '?' is the one fallback character.
    rtf_.append(" ?");
    wordOpen_ = false;
  }
}

void Output::Hex(QByteArrayView bytes) {
  constexpr qsizetype kLine = 64;
  for (qsizetype i = 0; i < bytes.size(); i += kLine) {
    // Ends an open control word first, so the digits cannot be read as its parameter.
    LineEnd();
    rtf_.append(bytes.sliced(i, std::min(kLine, bytes.size() - i)).toByteArray().toHex());
  }
}

void Output::LineEnd() {
  rtf_.append('\n');  // readers ignore line ends; they end a control word as a space would not
  wordOpen_ = false;
}

void Output::Raw(std::string_view text) {
  rtf_.append(text.data(), qsizetype(text.size()));
  wordOpen_ = false;
}

}  // namespace Rtf
