#pragma once
// Builds RTF as 7-bit ASCII: control words, groups, escaped text (characters beyond ASCII as \uN
// with a Windows-1252 or '?' fallback) and hex data.
#include <QByteArray>
#include <QStringView>
#include <string_view>

namespace Rtf {

class Output {
 public:
  void BeginGroup();
  void EndGroup();
  void Word(std::string_view word);
  void Word(std::string_view word, int parameter);
  // \'hh
  void Byte(uint8_t byte);
  void Text(QStringView text);
  // Hex digits, broken into lines.
  void Hex(QByteArrayView bytes);
  void LineEnd();

  QByteArray Take() { return std::move(rtf_); }

 private:
  void Character(char16_t c);
  void Raw(std::string_view text);

  QByteArray rtf_;
  bool wordOpen_ = false;  // the last control word needs a delimiter before text
};

}  // namespace Rtf
