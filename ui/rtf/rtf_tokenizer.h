#pragma once
// Splits RTF bytes into tokens: group braces, control words with their parameter, control symbols,
// \'hh bytes, runs of text and the data of \binN. Never reads past the input; numbers saturate.
#include <QByteArrayView>
#include <cstdint>

namespace Rtf {

struct Token {
  enum class Kind {
    End,            // no input left
    GroupStart,     // {
    GroupEnd,       // }
    ControlWord,    // \word or \wordN; word empty when longer than any real word
    ControlSymbol,  // \ followed by one non-letter (\~, \*, \{, ...); '\n' for a backslash before a line end
    HexByte,        // \'hh
    Text,           // bytes of plain text, line ends left out
    Binary,         // the bytes that follow \binN
  };
  Kind kind = Kind::End;
  QByteArrayView bytes;  // ControlWord: its letters; Text and Binary: the bytes
  bool hasParameter = false;
  int parameter = 0;  // held within int
  char symbol = 0;
  uint8_t byte = 0;
};

class Tokenizer {
 public:
  explicit Tokenizer(QByteArrayView input) : input_(input) {}

  Token Next();

 private:
  Token ReadControl();
  Token ReadControlWord();
  Token ReadHexByte();
  Token ReadText();
  bool AtEnd() const { return position_ >= input_.size(); }
  char Peek() const { return input_[position_]; }

  QByteArrayView input_;
  qsizetype position_ = 0;
};

}  // namespace Rtf
