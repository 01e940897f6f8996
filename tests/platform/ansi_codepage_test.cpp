#include "platform/ansi_codepage.h"

#include <gtest/gtest.h>

using Platform::FromAnsi;
using Platform::ToAnsiString;
using Platform::Unrepresentable;

struct AnsiCase {
  std::u16string text;
  std::optional<std::string> replaced;  // with '?' for what the code page lacks
  bool representable;
};

TEST(AnsiCodePage, ConvertsToWindows1252) {
  const AnsiCase cases[] = {
      {u"", std::string(), true},
      {u"plain ASCII 123", std::string("plain ASCII 123"), true},
      {u"\u00e9", std::string("\xE9"), true},
      {u"\u20ac", std::string("\x80"), true},
      {u"\u0153\u2122\u00ff", std::string("\x9C\x99\xFF"), true},
      {u"a\u0100b", std::string("a?b"), false},    // Latin A with macron: not in the code page
      {u"\U0001F600x", std::string("?x"), false},  // a surrogate pair is one character
      {std::u16string(1, char16_t(0xD800)) + u"z", std::string("?z"), false},  // lone surrogate
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ToAnsiString(c.text, Unrepresentable::Replace), c.replaced);
    EXPECT_EQ(Platform::IsAnsiRepresentable(c.text), c.representable);
    if (!c.representable) {
      EXPECT_FALSE(ToAnsiString(c.text, Unrepresentable::Refuse).has_value());
    }
  }
}

TEST(AnsiCodePage, ConvertsFromWindows1252IncludingUndefinedBytes) {
  EXPECT_EQ(FromAnsi("caf\xE9 \x80"), u"caf\u00e9 \u20ac");
  // 0x81 has no character in the code page; it keeps its value as a control character.
  EXPECT_EQ(FromAnsi("\x81"), std::u16string(1, char16_t(0x81)));
  std::string all;
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  const auto wide = FromAnsi(all);
  ASSERT_EQ(wide.size(), 255u);
}

TEST(AnsiCodePage, RoundTripsEveryDefinedByte) {
  for (int b = 1; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const auto wide = FromAnsi(byte);
    if (wide[0] == b && b >= 0x80 && b < 0xA0) continue;  // undefined bytes: no way back
    EXPECT_EQ(ToAnsiString(wide, Unrepresentable::Refuse), byte) << "byte " << b;
  }
}
