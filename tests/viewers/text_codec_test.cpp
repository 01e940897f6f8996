// ANSI plain text: the line ending is kept, the code page round-trips.
#include <gtest/gtest.h>

#include "fileman/support/qt_printers.h"
#include "viewers/text/plain_text_codec.h"

namespace {

// The decoded text has no carriage returns; the ending found is returned beside it and put back
// when encoding. Text without any line break and empty input must survive too, as must bytes such
// as 0x81 and 0x8d, to which Windows-1252 assigns no character.
TEST(PlainTextCodecTest, EveryLineEndingComesBackAsItWas) {
  for (const QByteArray& bytes : {QByteArray("a\r\nb\r\n"), QByteArray("a\nb\n"), QByteArray("a\rb"),
                                  QByteArray("single line"), QByteArray(""), QByteArray("\x80\x81\x8d\x9f\xff")}) {
    SCOPED_TRACE(bytes.toHex().toStdString());
    const TPlainText plain = DecodePlainText(bytes);
    EXPECT_FALSE(plain.text.contains(u'\r'));
    EXPECT_EQ(EncodePlainText(plain.text, plain.ending), bytes);
  }
}

// Accented letters, the euro sign and curly quotes fit the code page, the snowman does not. Each
// lost character becomes one question mark, and "\n" is written as the requested CR LF.
TEST(PlainTextCodecTest, CharactersOutsideTheCodePageAreFoundAndBecomeQuestionMarks) {
  EXPECT_FALSE(PlainTextLosesCharacters(QStringLiteral("Café € “x”")));
  EXPECT_TRUE(PlainTextLosesCharacters(QStringLiteral("snow \u2603")));
  EXPECT_EQ(EncodePlainText(QStringLiteral("a\u2603b\nc"), TLineEnding::CrLf), QByteArray("a?b\r\nc"));
}

}  // namespace
