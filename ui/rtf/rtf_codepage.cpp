#include "ui/rtf/rtf_codepage.h"

#include <array>

namespace Rtf {

namespace {

// Windows-1252 bytes 0x80 to 0x9F; the five it leaves undefined stand for the control character
// of the same value. Every other byte is the Latin-1 character of its value.
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

QString DecodeWindows1252(QByteArrayView bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<uint8_t>(bytes[i]);
    text[i] = QChar(byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : char16_t(byte));
  }
  return text;
}

}  // namespace

std::optional<int> CodePageOfCharset(int charset) {
  switch (charset) {
    case 0:
      return 1252;  // ANSI
    case 2:
      return 1252;  // Symbol: glyph numbers, read as they come
    case 77:
      return 10000;  // Mac Roman
    case 128:
      return 932;  // Shift JIS
    case 129:
      return 949;  // Hangul
    case 130:
      return 1361;  // Johab
    case 134:
      return 936;  // GB 2312
    case 136:
      return 950;  // Big5
    case 161:
      return 1253;  // Greek
    case 162:
      return 1254;  // Turkish
    case 163:
      return 1258;  // Vietnamese
    case 177:
      return 1255;  // Hebrew
    case 178:
      return 1256;  // Arabic
    case 186:
      return 1257;  // Baltic
    case 204:
      return 1251;  // Cyrillic
    case 222:
      return 874;  // Thai
    case 238:
      return 1250;  // Eastern European
    case 254:
      return 437;  // PC 437
    case 255:
      return 850;  // OEM
    default:
      return std::nullopt;
  }
}

std::optional<uint8_t> ToWindows1252(char16_t character) {
  if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<uint8_t>(character);
  for (size_t i = 0; i < kWindows1252High.size(); ++i) {
    if (kWindows1252High[i] == character) return static_cast<uint8_t>(0x80 + i);
  }
  return std::nullopt;
}

QString CodePageDecoder::Decode(QByteArrayView bytes, int codePage) {
  if (codePage != kWindows1252) {
    if (QStringDecoder* decoder = DecoderFor(codePage)) return decoder->decode(bytes);
  }
  return DecodeWindows1252(bytes);
}

QStringDecoder* CodePageDecoder::DecoderFor(int codePage) {
  // A document names few code pages; a flood of made-up ones is read as Windows-1252.
  constexpr size_t kMaxCodePages = 32;
  auto found = decoders_.find(codePage);
  if (found == decoders_.end()) {
    if (decoders_.size() >= kMaxCodePages) return nullptr;
    const QByteArray number = QByteArray::number(codePage);
    const QByteArray names[] = {codePage == 10000 ? QByteArray("macintosh") : "windows-" + number, "cp" + number};
    QStringDecoder decoder;
    for (const QByteArray& name : names) {
      decoder = QStringDecoder(name.constData(), QStringConverter::Flag::Stateless);
      if (decoder.isValid()) break;
    }
    found = decoders_.emplace(codePage, std::move(decoder)).first;
  }
  return found->second.isValid() ? &found->second : nullptr;
}

}  // namespace Rtf
