// Broken and hostile input: the reader never crashes, stays within its bounds and keeps what it can.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>
#include <array>
#include <chrono>
#include <random>

#include "tests/ui/rtf_test_support.h"
#include "ui/rtf/rtf.h"
#include "ui/rtf/rtf_limits.h"

namespace {

QByteArray Repeat(const QByteArray& piece, int times) { return piece.repeated(times); }

// Reads rtf, then writes and reads the result again: whatever the reader made, the writer takes.
QTextDocument* ReadAndRewrite(const QByteArray& rtf, QTextDocument& document) {
  (void)Rtf::ReadDocument(rtf, document);
  // WriteDocument runs on whatever the first read left behind, even when that read returned false,
  // which is why its result is dropped: acceptance is not the question here.
  const QByteArray written = Rtf::WriteDocument(document);
  for (const char c : written) {
    // Plain char may be signed, so a byte such as 0xE9 would compare as a negative number and
    // pass. The cast makes the range check hold on every platform.
    if (static_cast<unsigned char>(c) >= 0x80) {
      ADD_FAILURE() << "writer emitted a byte beyond ASCII";
      // One failure per document is enough; without the break a long output would report every
      // such byte.
      break;
    }
  }
  QTextDocument again;
  // The round trip compares plain text only, so a lost format or picture size does not show up
  // here. The writer's own output must always be accepted, however odd the input was.
  EXPECT_TRUE(Rtf::ReadDocument(written, again));
  EXPECT_EQ(RtfTest::Text(again), RtfTest::Text(document));
  return &document;
}

// The bitwise CRC-32 that PNG chunks use, starting from all ones and inverted at the end. For
// "IEND" it gives 0xAE426082, the value that closes ordinary PNG files.
uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    // The unsigned subtraction turns the low bit into a mask: 1 becomes 0xFFFFFFFF and applies the
    // polynomial, 0 stays 0 and leaves only the shift.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// PNG stores its integers with the highest byte first. The shift runs 24, 16, 8, 0, so 13 becomes
// 00 00 00 0D.
QByteArray BigEndian(uint32_t value) {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (24 - 8 * i));
  return bytes;
}

// A PNG whose header claims width x height pixels and whose data is a few bytes.
QByteArray PngClaiming(uint32_t width, uint32_t height) {
  // The explicit length is needed because the literal holds nul bytes and would otherwise be cut
  // after two bytes. Width, height and these five bytes add up to the chunk length of 13 written
  // below.
  const QByteArray header = "IHDR" + BigEndian(width) + BigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
  // Here too the length must be given because of the nuls; it has to match the BigEndian(8) that
  // precedes this chunk.
  const QByteArray data = "IDAT" + QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
  // A chunk is length, type, data and checksum. The length counts the data alone, while the
  // checksum covers type and data, so header and data already carry their type names. With correct
  // checksums the claimed size is what the reader has to judge, not a damaged chunk.
  return QByteArray("\x89PNG\r\n\x1a\n", 8) + BigEndian(13) + header + BigEndian(Crc32(header)) + BigEndian(8) + data +
         BigEndian(Crc32(data)) + BigEndian(0) + "IEND" + BigEndian(Crc32("IEND"));
}

// Each input is read, written and read again, then its text is compared. The cases cover input
// that stops in the middle of a token, numbers that do not fit an int, tables without an end and
// floods of one element.
TEST(RtfHostileInput, SmallInputsLoadWithoutCrash) {
  const struct {
    const char* name;
    QByteArray rtf;
    const char* text;  // expected plain text, UTF-8; nullptr: anything
  } cases[] = {
      {"header only", "{\\rtf", ""},
      {"no closing brace", "{\\rtf1 abc\\par def", "abc\ndef"},
      {"missing closing braces", "{\\rtf1 a{\\b b{\\i c", "abc"},
      {"extra closing braces end the document", "{\\rtf1 a}}}}b", "a"},
      {"closing brace first", "{\\rtf1}}}}}}}", ""},
      {"backslash at the end", "{\\rtf1 a\\", "a"},
      {"quote at the end", "{\\rtf1 a\\'", "a"},
      {"half a hex byte", "{\\rtf1 a\\'4", "a"},
      {"quote without hex", "{\\rtf1 a\\'zz}", "azz"},
      {"star alone", "{\\rtf1 a{\\*}b}", "ab"},
      {"star before text", "{\\rtf1 a{\\* text}b}", "ab"},
      {"huge parameter", "{\\rtf1\\fs99999999999999999999999999 a\\li-99999999999999999 b}", "ab"},
      {"many digits", "{\\rtf1\\fs" + QByteArray(100000, '9') + " a}", "a"},
      {"long control word", "{\\rtf1\\" + QByteArray(100000, 'x') + " a}", "a"},
      {"long control word that starts like one", "{\\rtf1\\par" + QByteArray(40, 'x') + " a}", "a"},
      {"huge unicode", "{\\rtf1\\uc0\\u99999999999 \\u-99999999 a}", "\ufffd\ufffda"},
      {"huge fallback count", "{\\rtf1\\uc2147483647\\u65 abcdefghijklmn}", "Aijklmn"},
      {"negative fallback count", "{\\rtf1\\uc-5\\u65 bc}", "Abc"},
      {"huge binary length", "{\\rtf1 a\\bin2147483647 xyz}", "a"},
      {"negative binary length", "{\\rtf1 a\\bin-5 b}", "ab"},
      {"binary without length", "{\\rtf1 a\\bin b}", "ab"},
      {"reserved characters", "{\\rtf1 \\u-560?\\u-559?\\u-4?\\u8233?\\u0?x}", "\ufffd\ufffd\ufffd\ufffdx"},
      {"font table without end", "{\\rtf1{\\fonttbl{\\f0 Arial", ""},
      {"font table loops", "{\\rtf1{\\fonttbl" + Repeat("{\\f1\\fcharset204 A;}", 1000) + "}\\f1 \\'e9}", "й"},
      {"negative font", "{\\rtf1{\\fonttbl{\\f-1 Neg;}}\\f-1 a\\f-2147483647 b}", "ab"},
      {"colour out of range",
       "{\\rtf1{\\colortbl;\\red99999\\green-5\\blue256;}\\cf1 a\\cf99999 b\\cf-1 c\\highlight-7 d}", "abcd"},
      {"colour table flood", "{\\rtf1{\\colortbl" + Repeat(";", 100000) + "}\\cf99999 a}", "a"},
      {"list without table", "{\\rtf1\\ls1\\ilvl99 a\\par\\ls-3\\ilvl-3 b\\par}", "a\nb"},
      {"list level without list",
       "{\\rtf1{\\*\\listtable{\\listlevel\\levelnfc0{\\leveltext\\'05;}}}{\\listoverride\\ls1}\\ls1 a}", "a"},
      {"level text longer than its length byte",
       "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'ff" + QByteArray(5000, 'x') +
           ";}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}\\ls1 a}",
       "a"},
      {"nested list tables",
       "{\\rtf1{\\*\\listtable{\\list{\\list{\\listlevel{\\listlevel}}}\\listid1}}{\\*\\listoverridetable"
       "{\\listoverride{\\listoverride\\listid1\\ls1}}}\\ls1 a}",
       "a"},
      {"legacy list text flood", "{\\rtf1{\\*\\pn\\pnlvl999999{\\pntxtb " + QByteArray(10000, 'x') + "}}a}", "a"},
      {"picture inside a picture", "{\\rtf1{\\pict\\pngblip{\\pict\\pngblip 00}0011}}", ""},
      {"picture with odd hex", "{\\rtf1{\\pict\\pngblip 89504}a}", "a"},
      {"picture of garbage", "{\\rtf1{\\pict\\pngblip " + QByteArray(100000, 'f') + "}}", ""},
      {"picture with huge goal", "{\\rtf1{\\pict\\pngblip\\picwgoal2147483647\\picscalex-1 00}}", ""},
      {"many pictures of nothing", "{\\rtf1" + Repeat("{\\pict\\jpegblip ffd8ff}", 1000) + "}", ""},
      {"tab stop flood", "{\\rtf1" + Repeat("\\tx100", 10000) + " a}", "a"},
      {"field without result", "{\\rtf1{\\field{\\*\\fldinst x}}a}", "a"},
      {"unbalanced destination", "{\\rtf1{\\info{\\title a}b", ""},
      {"paragraph properties in tables", "{\\rtf1{\\fonttbl\\par\\pard\\qc}{\\colortbl\\par}x}", "x"},
      {"nul bytes", QByteArray("{\\rtf1 a\0b\\'00c}", 16), "abc"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    ReadAndRewrite(c.rtf, document);
    if (c.text) {
      // A picture stands in the text as an object replacement character. Removing it keeps these
      // cases about text, whether or not a picture was inserted.
      EXPECT_EQ(RtfTest::Text(document).remove(QChar::ObjectReplacementCharacter), QString::fromUtf8(c.text));
    }
  }
}

// Sizes arrive in half points and distances in twips, 15 to a pixel. Values out of range are moved
// to the nearest bound, and the paragraph is still read.
TEST(RtfHostileInput, FontSizeAndIndentsAreClamped) {
  QTextDocument document;
  ASSERT_TRUE(
      Rtf::ReadDocument("{\\rtf1\\fs99999999\\li99999999\\fi-99999999\\sb-5\\sl99999999 big\\par"
                        "\\pard\\fs0 small\\par}",
                        document));
  QTextCursor cursor(&document);
  // A cursor reports the format of the character before it, so position 1 asks about the "b" of
  // "big".
  cursor.setPosition(1);
  EXPECT_EQ(cursor.charFormat().fontPointSize(), 1638);
  const QTextBlockFormat big = document.firstBlock().blockFormat();
  // The bound is 31680 twips, so the margin is 2112 pixels; the first-line indent has the same
  // bound on the negative side.
  EXPECT_EQ(big.leftMargin(), 31680 / 15);
  EXPECT_EQ(big.textIndent(), -31680 / 15);
  EXPECT_EQ(big.topMargin(), 0);
  // The closing \par begins no further paragraph, so the last block is the one holding "small".
  // Its \fs0 is raised to one point.
  cursor.setPosition(document.lastBlock().position() + 1);
  EXPECT_EQ(cursor.charFormat().fontPointSize(), 1);
}

// Nesting far beyond the limit is skipped whole, without recursion, and what follows is read.
TEST(RtfHostileInput, DeepNesting) {
  // Without a closing brace the skipped part runs to the end of the input and only "a" is left. In
  // the balanced cases "b" appears only if the reader counts every skipped brace, and the case
  // with 100 levels shows that ordinary nesting is still read.
  const struct {
    const char* name;
    QByteArray rtf;
    const char* text;
  } cases[] = {
      {"balanced", "{\\rtf1 a" + QByteArray(200000, '{') + "deep" + QByteArray(200000, '}') + "b}", "ab"},
      {"never closed", "{\\rtf1 a" + QByteArray(1000000, '{') + "deep", "a"},
      {"within the limit", "{\\rtf1 a" + QByteArray(100, '{') + "deep" + QByteArray(100, '}') + "b}", "adeepb"},
      {"deep destinations", "{\\rtf1 a" + Repeat("{\\*\\x", 100000) + Repeat("}", 100000) + "b}", "ab"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    ReadAndRewrite(c.rtf, document);
    EXPECT_EQ(RtfTest::Text(document), c.text);
  }
}

// A flood of paragraphs stops making blocks at the limit; the text after it stays, in the last block.
TEST(RtfHostileInput, ParagraphCountIsBounded) {
  // One hundred more paragraph ends than the limit allows, so the limit is passed before the list
  // items begin.
  const int paragraphs = Rtf::Limits::kMaxParagraphs + 100;
  QTextDocument document;
  // List items past the limit join and leave lists within the one last block.
  const QByteArray lists = "\\ls1 b\\par\\ls2 b\\par{\\*\\pn\\pnlvlblt}b\\par\\pard b\\par ";
  ASSERT_TRUE(Rtf::ReadDocument("{\\rtf1 " + Repeat("a\\par ", paragraphs) + lists + "}", document));
  EXPECT_EQ(document.blockCount(), Rtf::Limits::kMaxParagraphs);
  EXPECT_EQ(RtfTest::Text(document).count(u'a'), paragraphs);
  // One "b" each for \ls1, \ls2, the older \pn form and the paragraph after \pard.
  EXPECT_EQ(RtfTest::Text(document).count(u'b'), 4);
}

// Pictures claiming more pixels than allowed are never decoded; the text around them stays.
TEST(RtfHostileInput, PictureSizeIsBounded) {
  // The first size is 10^10 pixels, which wraps to 1410065408 in 32 bits; the second is extreme in
  // one direction only; the third, 400 million pixels, fits 32 bits but is still too large.
  for (const auto& [width, height] :
       std::array<std::pair<uint32_t, uint32_t>, 3>{{{100000, 100000}, {0x7FFFFFFF, 1}, {20000, 20000}}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const QByteArray png = PngClaiming(width, height);
    QTextDocument document;
    // The generous time limit catches a reader that starts working through the claimed pixels.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Rtf::ReadDocument("{\\rtf1 a{\\pict\\pngblip " + png.toHex() + "}b}", document));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    // Object replacement characters are not removed here, so this also proves that no picture was
    // inserted.
    EXPECT_EQ(RtfTest::Text(document), "ab");
  }
  // The same forged header with a size that is allowed: the broken data is decoded, or not, safely.
  QTextDocument small;
  ASSERT_TRUE(Rtf::ReadDocument("{\\rtf1 a{\\pict\\pngblip " + PngClaiming(4, 4).toHex() + "}b}", small));
  EXPECT_EQ(RtfTest::Text(small).remove(QChar::ObjectReplacementCharacter), "ab");
}

// Material after the document's end that mutations can pull into it: the older list form, code-page
// bytes, a \\uN and binary data.
QByteArray TrailingOldForm() {
  return "{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec{\\pntxta .}}\\ansicpg1251\\'e9\\u1055?\\bin2 xy";
}

// The sample comes from the writer itself, so mutations start from its real output: escapes, a
// surrogate pair, colours, tab stops, a list and a picture.
QByteArray RichSample() {
  QTextDocument document;
  // The image inserted below under the name "p" is looked up through this resource.
  document.addResource(QTextDocument::ImageResource, QUrl("p"), RtfTest::SamplePicture(6, 5));
  QTextCursor cursor(&document);
  QTextCharFormat format;
  format.setFontWeight(QFont::Bold);
  format.setForeground(QColor(1, 2, 3));
  format.setFontFamilies({"Serif"});
  cursor.insertText(QString::fromUtf8("Title é 😀 {x}"), format);
  QTextBlockFormat block;
  block.setAlignment(Qt::AlignRight);
  block.setTabPositions({QTextOption::Tab(50, QTextOption::RightTab)});
  // The empty character format keeps the title's bold, colour and font from carrying over into the
  // list.
  cursor.insertBlock(block, QTextCharFormat());
  QTextListFormat list;
  list.setStyle(QTextListFormat::ListUpperRoman);
  list.setNumberPrefix("(");
  cursor.createList(list);
  cursor.insertText("item\tone");
  QTextImageFormat picture;
  picture.setName("p");
  cursor.insertImage(picture);
  // A new block takes over the current block's format, list included, so "item two" is the second
  // item.
  cursor.insertBlock();
  cursor.insertText("item two");
  return Rtf::WriteDocument(document) + TrailingOldForm();
}

// Random mutations of a rich document, a fixed number per seed so that every run is the same.
TEST(RtfHostileInput, RandomMutations) {
  const QByteArray sample = RichSample();
  // Fragments of syntax that random bytes would seldom form. They can also combine, for instance
  // \bin followed by the long number, which does not fit 32 bits.
  const std::array<QByteArray, 14> pieces = {"{",      "}",   "\\",   "\\'",    "\\u-",        "\\bin", "\\par",
                                             "\\pard", "\\*", "\\ls", "\\pict", "99999999999", "\\uc9", ";"};
  constexpr int kIterations = 500;
  // Six seeds of 500 iterations make 3000 documents. The standard fixes the engine's sequence but
  // leaves the distribution to the library, so a seed repeats its documents only with the same
  // standard library.
  for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
    std::mt19937 random(seed);
    const auto below = [&](qsizetype bound) {
      // The distribution includes its upper end, hence bound - 1: below(5) gives 0 to 4. The max
      // keeps the range valid for a bound of 0, which gives 0.
      return std::uniform_int_distribution<qsizetype>(0, std::max<qsizetype>(bound - 1, 0))(random);
    };
    for (int iteration = 0; iteration < kIterations; ++iteration) {
      QByteArray mutated = sample;
      const int mutations = 1 + int(below(8));
      for (int m = 0; m < mutations; ++m) {
        const qsizetype at = below(mutated.size());
        switch (below(5)) {
          case 0:
            mutated[at] = static_cast<char>(below(256));
            break;
          case 1:
            mutated.insert(at, pieces[size_t(below(qsizetype(pieces.size())))]);
            break;
          case 2:
            // Up to 63 bytes go; losing a closing brace this way lets the trailing old form into
            // the document.
            mutated.remove(at, below(64));
            break;
          case 3:
            // Copies up to 255 bytes from elsewhere in the document, which can duplicate or nest
            // whole groups.
            mutated.insert(at, mutated.mid(below(mutated.size()), below(256)));
            break;
          default:
            // Six bytes is the length of "{\rtf1", so truncation alone does not cut into the
            // header.
            mutated.truncate(std::max<qsizetype>(at, 6));
            break;
        }
      }
      SCOPED_TRACE("seed " + std::to_string(seed) + " iteration " + std::to_string(iteration));
      QTextDocument document;
      ReadAndRewrite(mutated, document);
      // Stops all seeds at the first failure, so the trace names one seed and iteration to repeat.
      // HasFailure also sees the non-fatal failures raised inside ReadAndRewrite.
      if (HasFailure()) return;
    }
  }
}

}  // namespace
