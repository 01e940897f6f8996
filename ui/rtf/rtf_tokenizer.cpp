/*
 * Cuts the input into tokens, one per call of Next, which looks at the current byte and hands over
 * to the reader for that kind. The readers share position_ and only move it forward. Token bytes
 * are views into the input, so the input must outlive them. Malformed escapes still yield a token,
 * and once the input is used up each call returns End.
 */
#include "ui/rtf/rtf_tokenizer.h"

#include <climits>

#include "ui/rtf/rtf_limits.h"

namespace Rtf {

namespace {

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

Token Make(Token::Kind kind) {
  Token token;
  token.kind = kind;
  return token;
}

Token Symbol(char symbol) {
  Token token = Make(Token::Kind::ControlSymbol);
  token.symbol = symbol;
  return token;
}

Token Bytes(Token::Kind kind, QByteArrayView bytes) {
  Token token = Make(kind);
  token.bytes = bytes;
  return token;
}

}  // namespace

Token Tokenizer::Next() {
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '{') {
      ++position_;
      return Make(Token::Kind::GroupStart);
    }
    if (c == '}') {
      ++position_;
      return Make(Token::Kind::GroupEnd);
    }
    if (c == '\\') return ReadControl();
    if (c == '\r' || c == '\n') {
      ++position_;
      continue;
    }
    // The byte is none of those ReadText stops at, so at least one byte is consumed and Next
    // cannot stall.
    return ReadText();
  }
  return {};
}

// For a backslash before CR LF only the CR is consumed here; Next skips the LF, so the pair gives
// one paragraph end.
Token Tokenizer::ReadControl() {
  ++position_;  // the backslash
  if (AtEnd()) return {};
  const char c = Peek();
  if (IsLetter(c)) return ReadControlWord();
  if (c == '\'') return ReadHexByte();
  ++position_;
  // A backslash before a line end stands for \par.
  return Symbol((c == '\r' || c == '\n') ? '\n' : c);
}

Token Tokenizer::ReadControlWord() {
  const qsizetype start = position_;
  while (!AtEnd() && IsLetter(Peek())) ++position_;
  Token token = Make(Token::Kind::ControlWord);
  // The letters of an overlong word are consumed all the same, so they do not turn up as text.
  if (position_ - start <= Limits::kMaxControlWordLetters) token.bytes = input_.sliced(start, position_ - start);

  bool negative = false;
  // A minus counts only before a digit; in \b-x the word ends at b and "-x" is text.
  if (!AtEnd() && Peek() == '-' && position_ + 1 < input_.size() && IsDigit(input_[position_ + 1])) {
    negative = true;
    ++position_;
  }
  if (!AtEnd() && IsDigit(Peek())) {
    // Every digit is consumed, however many; the value saturates at the limits of int.
    long long value = 0;
    while (!AtEnd() && IsDigit(Peek())) {
      // Capped at each step, so the multiplication cannot overflow and the negated value fits an
      // int.
      value = std::min<long long>(value * 10 + (Peek() - '0'), INT_MAX);
      ++position_;
    }
    token.hasParameter = true;
    token.parameter = static_cast<int>(negative ? -value : value);
  }
  // Just one space is swallowed; a second one is text.
  if (!AtEnd() && Peek() == ' ') ++position_;  // the delimiter belongs to the word

  // Binary data may contain braces and backslashes, so it is taken by length, cut to what is left.
  // The delimiter must be gone by now, or the data would start one byte early.
  if (token.bytes == "bin" && token.hasParameter && token.parameter > 0) {
    const qsizetype length = std::min<qsizetype>(token.parameter, input_.size() - position_);
    token = Bytes(Token::Kind::Binary, input_.sliced(position_, length));
    position_ += length;
  }
  return token;
}

Token Tokenizer::ReadHexByte() {
  ++position_;  // the quote
  int value = 0;
  int digits = 0;
  while (digits < 2 && !AtEnd() && HexValue(Peek()) >= 0) {
    // For \'e9 this gives 14 * 16 + 9 = 233.
    value = value * 16 + HexValue(Peek());
    ++position_;
    ++digits;
  }
  // \' without a hex digit is dropped; what follows is read as usual.
  if (digits == 0) return Symbol('\'');
  Token token = Make(Token::Kind::HexByte);
  token.byte = static_cast<uint8_t>(value);
  return token;
}

Token Tokenizer::ReadText() {
  const qsizetype start = position_;
  while (!AtEnd()) {
    const char c = Peek();
    if (c == '{' || c == '}' || c == '\\' || c == '\r' || c == '\n') break;
    ++position_;
  }
  return Bytes(Token::Kind::Text, input_.sliced(start, position_ - start));
}

}  // namespace Rtf
