// Documents written by the writer read back to the same text and formatting.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <QUrl>
#include <functional>

#include "tests/ui/rtf_test_support.h"
#include "ui/rtf/rtf.h"

namespace {

using RtfTest::Summarize;

// Writes the document to RTF, reads those bytes into a fresh document and summarizes that one.
// Nothing but the bytes passes from one document to the other, so whatever the RTF fails to carry
// is missing from the returned lines. The bytes are handed out through written before the read, so
// a caller can show them even when reading goes wrong.
QStringList RoundTrip(const QTextDocument& original, QByteArray* written = nullptr) {
  const QByteArray rtf = Rtf::WriteDocument(original);
  if (written) *written = rtf;
  QTextDocument readBack;
  RtfTest::ReadOrFail(rtf, readBack);
  return Summarize(readBack);
}

// Compares summaries, not QTextDocument objects. The RTF is filled in by RoundTrip during the
// comparison and printed only when the summaries differ.
void ExpectRoundTrip(const QTextDocument& original) {
  QByteArray rtf;
  EXPECT_EQ(RoundTrip(original, &rtf), Summarize(original)) << rtf.toStdString();
}

// Plain text, the formatted sample, plain text again: formatting must neither leak nor get lost.
TEST(RtfRoundTrip, CharacterFormats) {
  // Each case changes one property, and "everything" combines them to show up attributes that
  // disturb each other. RTF stores font sizes in half points, so 10.5 is a size it can still hold
  // exactly, as 21.
  const struct {
    const char* name;
    std::function<void(QTextCharFormat&)> apply;
  } cases[] = {
      {"bold", [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); }},
      {"italic", [](QTextCharFormat& f) { f.setFontItalic(true); }},
      {"underline", [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::SingleUnderline); }},
      {"dashed underline", [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::DashUnderline); }},
      {"dotted underline", [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::DotLine); }},
      {"wavy underline", [](QTextCharFormat& f) { f.setUnderlineStyle(QTextCharFormat::WaveUnderline); }},
      {"strike-out", [](QTextCharFormat& f) { f.setFontStrikeOut(true); }},
      {"superscript", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); }},
      {"subscript", [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); }},
      {"size", [](QTextCharFormat& f) { f.setFontPointSize(10.5); }},
      {"large size", [](QTextCharFormat& f) { f.setFontPointSize(72); }},
      {"family", [](QTextCharFormat& f) { f.setFontFamilies({"Courier New"}); }},
      {"family with non-ASCII name",
       [](QTextCharFormat& f) { f.setFontFamilies({QString::fromUtf8("Schrift Größe")}); }},
      {"colour", [](QTextCharFormat& f) { f.setForeground(QColor(200, 10, 30)); }},
      {"background", [](QTextCharFormat& f) { f.setBackground(QColor(255, 255, 0)); }},
      {"everything",
       [](QTextCharFormat& f) {
         f.setFontWeight(QFont::Bold);
         f.setFontItalic(true);
         f.setUnderlineStyle(QTextCharFormat::SingleUnderline);
         f.setFontStrikeOut(true);
         f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
         f.setFontPointSize(14);
         f.setFontFamilies({"Times New Roman"});
         f.setForeground(QColor(0, 0, 255));
         f.setBackground(QColor(0, 255, 0));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("before ");
    QTextCharFormat format;
    // The format holds just what the case sets. Family and size, when left out, are filled from
    // the default font by Summarize on both sides of the comparison.
    c.apply(format);
    cursor.insertText("sample", format);
    // The empty format is needed: without a format argument the cursor would go on with that of
    // "sample", and a leak past its end could not be seen.
    cursor.insertText(" after", QTextCharFormat());
    ExpectRoundTrip(document);
  }
}

TEST(RtfRoundTrip, BlockFormats) {
  // Margins, indents and spacing are compared as numbers in the summary. Indent levels count there
  // as left margin, so a reader may give back a margin of the same width in place of setIndent(2).
  const struct {
    const char* name;
    std::function<void(QTextBlockFormat&)> apply;
  } cases[] = {
      {"centred", [](QTextBlockFormat& f) { f.setAlignment(Qt::AlignHCenter); }},
      {"right", [](QTextBlockFormat& f) { f.setAlignment(Qt::AlignRight); }},
      {"justified", [](QTextBlockFormat& f) { f.setAlignment(Qt::AlignJustify); }},
      {"indents",
       [](QTextBlockFormat& f) {
         f.setLeftMargin(48);
         f.setRightMargin(24);
         f.setTextIndent(12);
       }},
      {"hanging first line",
       [](QTextBlockFormat& f) {
         // A negative indent pulls the first line out to the left of the others: it starts at 96 -
         // 36 = 60, the following lines at 96.
         f.setLeftMargin(96);
         f.setTextIndent(-36);
       }},
      {"indent levels", [](QTextBlockFormat& f) { f.setIndent(2); }},
      {"spacing",
       [](QTextBlockFormat& f) {
         f.setTopMargin(8);
         f.setBottomMargin(16);
       }},
      {"line spacing 1.5 lines",
       [](QTextBlockFormat& f) { f.setLineHeight(150, QTextBlockFormat::ProportionalHeight); }},
      {"double line spacing", [](QTextBlockFormat& f) { f.setLineHeight(200, QTextBlockFormat::ProportionalHeight); }},
      {"exact line spacing", [](QTextBlockFormat& f) { f.setLineHeight(20, QTextBlockFormat::FixedHeight); }},
      {"at least line spacing", [](QTextBlockFormat& f) { f.setLineHeight(18, QTextBlockFormat::MinimumHeight); }},
      {"tab stops",
       [](QTextBlockFormat& f) {
         // One stop of each type at rising positions. Summarize lists position and type for every
         // stop, in order, so a swapped or lost stop shows.
         f.setTabPositions({QTextOption::Tab(40, QTextOption::LeftTab), QTextOption::Tab(100, QTextOption::CenterTab),
                            QTextOption::Tab(200, QTextOption::RightTab),
                            QTextOption::Tab(300, QTextOption::DelimiterTab, QChar(u'.'))});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("plain paragraph");
    QTextBlockFormat format;
    c.apply(format);
    cursor.insertBlock(format);
    // The tab character gives the tab stops something to act on and checks that the tab itself
    // survives next to the paragraph settings.
    cursor.insertText("formatted\tparagraph with a tab");
    // insertBlock without an argument would copy the format under test. The default format makes
    // the last paragraph plain, so settings that are not reset after the middle one show up.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("plain again");
    ExpectRoundTrip(document);
  }
}

TEST(RtfRoundTrip, Lists) {
  // Prefix and suffix surround the number of an item: with "Part " and ":" the third upper roman
  // item shows as "Part III:". Bullets have no number, so theirs are empty.
  const struct {
    const char* name;
    QTextListFormat::Style style;
    const char* prefix;
    const char* suffix;
  } styles[] = {
      {"bullets", QTextListFormat::ListDisc, "", ""},
      {"circles", QTextListFormat::ListCircle, "", ""},
      {"squares", QTextListFormat::ListSquare, "", ""},
      {"numbers", QTextListFormat::ListDecimal, "", "."},
      {"numbers in brackets", QTextListFormat::ListDecimal, "(", ")"},
      {"lower letters", QTextListFormat::ListLowerAlpha, "", ")"},
      {"upper letters", QTextListFormat::ListUpperAlpha, "", "."},
      {"lower roman", QTextListFormat::ListLowerRoman, "", "."},
      {"upper roman", QTextListFormat::ListUpperRoman, "Part ", ":"},
  };
  for (const auto& s : styles) {
    SCOPED_TRACE(s.name);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("Intro");
    QTextListFormat format;
    format.setStyle(s.style);
    format.setNumberPrefix(s.prefix);
    format.setNumberSuffix(s.suffix);
    // createList turns the cursor's current block into the first item, so a new block has to be
    // started first or "Intro" would join the list.
    cursor.insertBlock();
    QTextList* list = cursor.createList(format);
    cursor.insertText("first");
    // A block inserted without a format copies the current one along with its list membership,
    // which is how "second" and "third" become items.
    cursor.insertBlock();
    cursor.insertText("second");
    cursor.insertBlock();
    cursor.insertText("third");
    // Makes sure the source document really has the three items before the round trip is judged.
    ASSERT_EQ(list->count(), 3);
    // The default block format belongs to no list, so this paragraph leaves it. A plain
    // insertBlock would have made it a fourth item.
    cursor.insertBlock(QTextBlockFormat());
    cursor.insertText("after the list");
    ExpectRoundTrip(document);
  }
}

// Two lists, one nested in the other and one interrupted by a plain paragraph, keep apart and
// keep their numbering.
TEST(RtfRoundTrip, NestedAndInterruptedLists) {
  QTextDocument document;
  QTextCursor cursor(&document);
  QTextListFormat outerFormat;
  outerFormat.setStyle(QTextListFormat::ListDecimal);
  QTextList* outer = cursor.createList(outerFormat);
  cursor.insertText("one");
  cursor.insertBlock();
  QTextListFormat innerFormat;
  innerFormat.setStyle(QTextListFormat::ListCircle);
  innerFormat.setIndent(2);
  // The new block was still an item of the outer list. createList moves it into a list of its own,
  // and indent 2 puts that one level deeper.
  cursor.createList(innerFormat);
  cursor.insertText("one.a");
  cursor.insertBlock();
  cursor.insertText("one.b");
  // Leaves the inner list, so the aside is a plain paragraph standing between the two items of the
  // outer list.
  cursor.insertBlock(QTextBlockFormat());
  cursor.insertText("an aside");
  cursor.insertBlock();
  // Joins the block to the existing outer list instead of creating a third one. "two" must
  // therefore read back as item 2 of the same list as "one", in spite of the nested items and the
  // aside between them.
  outer->add(cursor.block());
  cursor.insertText("two");
  // Starting from the block's current format keeps its list membership. A new QTextBlockFormat
  // with just the margin would take the block out of the list.
  QTextBlockFormat indented = cursor.blockFormat();
  indented.setLeftMargin(30);
  cursor.setBlockFormat(indented);
  ASSERT_EQ(outer->count(), 2);
  ExpectRoundTrip(document);
}

TEST(RtfRoundTrip, TextCharacters) {
  const QString texts[] = {
      "ASCII: braces {} and backslash \\ and ;semicolons;",
      QString::fromUtf8("Western: Grüße, naïve café, €100, „quotes“ – dash — ellipsis…"),
      QString::fromUtf8("Greek Ελληνικά, Cyrillic Кириллица, Hebrew עברית, CJK 日本語 中文 한국어"),
      QString::fromUtf8("Outside the basic plane: 😀 𝄞"),
      QString("tab\there, line") + QChar(QChar::LineSeparator) + "break, no" + QChar(QChar::Nbsp) + "break, soft" +
          QChar(QChar::SoftHyphen) + "hyphen, non" + QChar(0x2011) + "breaking",
      "  leading and trailing spaces  ",
      "digits after unicode: \u00e91234 \u20ac5",
  };
  for (const QString& text : texts) {
    SCOPED_TRACE(text.toStdString());
    QTextDocument document;
    QTextCursor(&document).insertText(text);
    ExpectRoundTrip(document);
  }
}

// The paragraph mark keeps the character format of an empty paragraph, and empty paragraphs
// anywhere (the last one too) survive.
TEST(RtfRoundTrip, EmptyParagraphs) {
  // A new QTextDocument already has one empty block, so even this case compares a block line and
  // an "empty" line.
  QTextDocument empty;
  ExpectRoundTrip(empty);

  QTextDocument document;
  QTextCursor cursor(&document);
  cursor.insertText("text");
  QTextCharFormat large;
  large.setFontPointSize(20);
  large.setFontWeight(QFont::Bold);
  // This block stays empty, so its bold 20 point format can live in the paragraph mark alone.
  // Summarize reads it from the block's charFormat.
  cursor.insertBlock(QTextBlockFormat(), large);
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertText("more");
  cursor.insertBlock();
  cursor.insertBlock();
  // The blocks are "text", the empty bold one, "more" and two empty ones at the end. A reader that
  // drops the final paragraph would return four.
  EXPECT_EQ(document.blockCount(), 5);
  ExpectRoundTrip(document);
}

TEST(RtfRoundTrip, Pictures) {
  const QImage picture = RtfTest::SamplePicture(40, 30);
  QTextDocument document;
  // The image formats below refer to the picture by this name. The summary compares pixels and
  // shown size but not the name, so the reader is free to choose another.
  document.addResource(QTextDocument::ImageResource, QUrl("sample"), picture);
  QTextCursor cursor(&document);
  cursor.insertText("before ");
  QTextImageFormat natural;
  natural.setName("sample");
  cursor.insertImage(natural);
  cursor.insertText(" between ");
  QTextImageFormat scaled;
  scaled.setName("sample");
  // 80 by 45 stretches the 40 by 30 picture by 2 across and 1.5 down, so width and height have to
  // be carried separately.
  scaled.setWidth(80);
  scaled.setHeight(45);
  cursor.insertImage(scaled);
  // Two neighbouring pictures with the same format can share one text fragment. Both must still
  // come back.
  cursor.insertImage(scaled);
  QTextImageFormat widthOnly;
  widthOnly.setName("sample");
  // With the width alone given, the height follows the proportions of the picture, so this one
  // counts as 20 by 15.
  widthOnly.setWidth(20);
  cursor.insertImage(widthOnly);
  cursor.insertText(" after");
  QByteArray rtf;
  EXPECT_EQ(RoundTrip(document, &rtf), Summarize(document));
  EXPECT_TRUE(rtf.contains("\\pngblip"));
}

// A JPEG read from RTF is written back byte for byte, not recompressed.
TEST(RtfRoundTrip, JpegKeepsItsBytes) {
  const QByteArray jpeg = RtfTest::EncodeJpeg(RtfTest::SamplePicture(32, 24));
  // The goal sizes are in twips at 15 to a pixel: 32 * 15 = 480 and 24 * 15 = 360, so the picture
  // is shown at its natural size.
  const QByteArray rtf =
      RtfTest::WrapBody("x{\\pict\\jpegblip\\picw32\\pich24\\picwgoal480\\pichgoal360 " + jpeg.toHex() + "}y");
  QTextDocument document;
  RtfTest::ReadOrFail(rtf, document);
  QByteArray written;
  EXPECT_EQ(RoundTrip(document, &written), Summarize(document));
  EXPECT_TRUE(written.contains("\\jpegblip"));
  // Line breaks are removed first because they may fall anywhere within the hex digits. The search
  // is case-sensitive and toHex gives lower case, so the writer has to use lower-case digits too.
  EXPECT_TRUE(written.replace('\n', "").contains(jpeg.toHex())) << "recompressed";
}

// A rich document: the writer's output is 7-bit ASCII with balanced groups, and writing what was
// read gives the same bytes again.
TEST(RtfRoundTrip, WrittenFormIsStable) {
  QTextDocument document;
  document.addResource(QTextDocument::ImageResource, QUrl("p"), RtfTest::SamplePicture(8, 8));
  QTextCursor cursor(&document);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(QColor(10, 20, 30));
  cursor.insertText(QString::fromUtf8("Überschrift 😀 {x}"), bold);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
  // The empty character format stops the bold and coloured heading format from running on into the
  // list item.
  cursor.insertBlock(centred, QTextCharFormat());
  QTextListFormat numbers;
  numbers.setStyle(QTextListFormat::ListDecimal);
  cursor.createList(numbers);
  cursor.insertText("item\tone");
  QTextImageFormat picture;
  picture.setName("p");
  cursor.insertImage(picture);

  const QByteArray first = Rtf::WriteDocument(document);
  int depth = 0;
  for (const char c : first) {
    // Where char is signed, a byte of 0x80 or more is negative and would pass the comparison,
    // hence the cast.
    ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    // Braces belonging to the text are counted as well. The heading's {x} brings one of each in
    // the right order and leaves the balance unchanged, but an unpaired brace in the text would
    // upset this count.
    if (c == '{') ++depth;
    if (c == '}') --depth;
    // Catches a group closed before it was opened, which a final depth of 0 alone would not
    // reveal.
    ASSERT_GE(depth, 0);
  }
  EXPECT_EQ(depth, 0);

  QTextDocument readBack;
  RtfTest::ReadOrFail(first, readBack);
  // Comparing bytes is stricter than comparing summaries: it also catches differences that
  // Summarize leaves out, such as a changed order of table entries.
  EXPECT_EQ(Rtf::WriteDocument(readBack).toStdString(), first.toStdString());
}

}  // namespace
