#pragma once
// Windows code pages of RTF text: \ansicpgN for the document, \fcharsetN for a font.
#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <map>
#include <optional>

namespace Rtf {

inline constexpr int kWindows1252 = 1252;

// The code page of a font's \fcharsetN; nothing for the default and unknown charsets,
// whose text is in the document's code page.
std::optional<int> CodePageOfCharset(int charset);

// The Windows-1252 byte of a character, when the code page has one.
std::optional<uint8_t> ToWindows1252(char16_t character);

// Decodes text bytes of any code page; a code page no decoder knows is read as Windows-1252.
class CodePageDecoder {
 public:
  QString Decode(QByteArrayView bytes, int codePage);

 private:
  QStringDecoder* DecoderFor(int codePage);

  std::map<int, QStringDecoder> decoders_;  // an invalid decoder marks a code page no one knows
};

}  // namespace Rtf
