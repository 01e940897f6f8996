/*
 * Converts between UTF-16 text and Windows-1252 bytes, using iconv for what is not ASCII. ToAnsi
 * goes character by character, so that a single one can be replaced or can fail the whole text;
 * ToAnsiString and IsAnsiRepresentable build on it. FromAnsi goes byte by byte and has a result
 * for every byte. Each conversion opens its own iconv handle, so calls share no state.
 */
#include "platform/ansi_codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace Platform {

namespace {

constexpr const char* kCodePage = "WINDOWS-1252";

// Owns one conversion descriptor. Copying is disabled because two owners would close it twice.
class IconvHandle {
 public:
  IconvHandle(const char* to, const char* from) : handle_(iconv_open(to, from)) {
    if (handle_ == reinterpret_cast<iconv_t>(-1))
      throw std::runtime_error("iconv cannot convert to the ANSI code page");
  }
  ~IconvHandle() { iconv_close(handle_); }
  IconvHandle(const IconvHandle&) = delete;
  IconvHandle& operator=(const IconvHandle&) = delete;
  iconv_t get() const { return handle_; }

 private:
  iconv_t handle_;
};

bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Converts one character (one unit, or a surrogate pair) into one byte; false when the code page lacks it.
bool ConvertCharacter(iconv_t cd, const char16_t* units, size_t count, uint8_t& byte) {
  char16_t buffer[2] = {units[0], count > 1 ? units[1] : u'\0'};
  char* in = reinterpret_cast<char*>(buffer);
  size_t inLeft = count * sizeof(char16_t);
  char outBuffer[4];
  char* out = outBuffer;
  size_t outLeft = sizeof outBuffer;
  // The descriptor serves the whole text; this puts it back in its initial state, so that no
  // character depends on the one before.
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  const size_t result = iconv(cd, &in, &inLeft, &out, &outLeft);
  const bool ok = result != static_cast<size_t>(-1) && inLeft == 0 && out - outBuffer == 1;
  byte = static_cast<uint8_t>(outBuffer[0]);
  buffer[0] = buffer[1] = 0;
  return ok;
}

}  // namespace

std::optional<size_t> ToAnsi(std::u16string_view text, Unrepresentable mode, uint8_t* out) {
  IconvHandle cd(kCodePage, "UTF-16LE");
  size_t written = 0;
  for (size_t i = 0; i < text.size();) {
    size_t units = 1;
    // A pair is one character: U+1F600 is D83D DE00, so both units are consumed and Replace writes
    // a single '?'.
    if (IsHighSurrogate(text[i]) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) units = 2;
    uint8_t byte = 0;
    const bool lone = (IsHighSurrogate(text[i]) || IsLowSurrogate(text[i])) && units == 1;
    // Plain ASCII needs no round trip through iconv.
    if (text[i] < 0x80) {
      byte = static_cast<uint8_t>(text[i]);
    } else if (lone || !ConvertCharacter(cd.get(), &text[i], units, byte)) {
      // The bytes of the characters before this one are already in out.
      if (mode == Unrepresentable::Refuse) return std::nullopt;
      byte = '?';
    }
    out[written++] = byte;
    i += units;
  }
  return written;
}

std::optional<std::string> ToAnsiString(std::u16string_view text, Unrepresentable mode) {
  // One byte per unit is the most ToAnsi writes; a surrogate pair takes two units but yields one
  // byte, and the resize cuts off the rest.
  std::string result(text.size(), '\0');
  const auto length = ToAnsi(text, mode, reinterpret_cast<uint8_t*>(result.data()));
  if (!length) return std::nullopt;
  result.resize(*length);
  return result;
}

bool IsAnsiRepresentable(std::u16string_view text) { return ToAnsiString(text, Unrepresentable::Refuse).has_value(); }

WideString FromAnsi(std::string_view bytes) {
  // Naming the byte order keeps iconv from writing a byte order mark, which would land in unit[0]
  // in place of the character.
  IconvHandle cd("UTF-16LE", kCodePage);
  WideString result;
  result.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      result += static_cast<char16_t>(byte);
      continue;
    }
    char in[1] = {c};
    char* inPtr = in;
    size_t inLeft = 1;
    char16_t unit[2] = {};
    char* outPtr = reinterpret_cast<char*>(unit);
    size_t outLeft = sizeof unit;
    iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
    const size_t r = iconv(cd.get(), &inPtr, &inLeft, &outPtr, &outLeft);
    // Byte 0x80 becomes U+20AC, the euro sign; 0x81 is undefined in the code page, so when iconv
    // rejects it the result is U+0081.
    result += (r == static_cast<size_t>(-1) || inLeft != 0) ? static_cast<char16_t>(byte) : unit[0];
  }
  return result;
}

}  // namespace Platform
