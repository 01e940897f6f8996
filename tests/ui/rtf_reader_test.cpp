// Documents as other writers (WordPad, Word, older rich edits) write them.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>

#include "tests/ui/rtf_test_support.h"
#include "ui/rtf/rtf.h"

namespace {

using RtfTest::ReadOrFail;
using RtfTest::WrapBody;

// Loads rtf and returns its plain text. Tests that look at formats ignore the result and inspect
// the document afterwards.
QString Read(const QByteArray& rtf, QTextDocument& document) {
  ReadOrFail(rtf, document);
  return RtfTest::Text(document);
}

// Returns the format of the character at position. A cursor reports the character before it, hence
// the + 1: for the first character, position 0, the cursor stands at 1. QTextCursor takes a
// non-const document, but nothing is changed through it here.
QTextCharFormat FormatAt(const QTextDocument& document, int position) {
  QTextCursor cursor(const_cast<QTextDocument*>(&document));
  cursor.setPosition(position + 1);
  return cursor.charFormat();
}

// The group must open with "{\rtf" directly: a cut keyword, a missing brace or a space after the
// brace is refused. White space before the brace is allowed, as the last check shows.
TEST(RtfReader, RefusesWhatIsNotRtf) {
  for (const QByteArray& bytes : {QByteArray(), QByteArray("plain text"), QByteArray("{\\rt"),
                                  QByteArray("\\rtf1 no group"), QByteArray("{ \\rtf1}")}) {
    QTextDocument document;
    // The old content makes the emptiness check meaningful: a refused load must clear the document
    // and not leave the previous text in place.
    document.setPlainText("old content");
    EXPECT_FALSE(Rtf::ReadDocument(bytes, document)) << bytes.toStdString();
    EXPECT_TRUE(document.isEmpty());
  }
  QTextDocument document;
  EXPECT_TRUE(Rtf::ReadDocument("\r\n  {\\rtf1 leading white space}", document));
}

// The one space after a control word belongs to the word, which explains the double spaces in the
// input: "\i  italic" yields " italic". Raw line ends vanish, while spaces next to them stay.
TEST(RtfReader, Text) {
  // An unknown word is ignored and its group's text shown, but with \* in front the whole group is
  // hidden, nested groups included. \bin3 takes exactly the three bytes after its delimiting
  // space, so the braces among them close nothing. Table cells end in a tab and rows in a line
  // end.
  const struct {
    const char* rtf;
    const char* text;  // UTF-8
  } cases[] = {
      {"{\\rtf1 Hello\\par World}", "Hello\nWorld"},
      {"{\\rtf1 Hello\\par World\\par}", "Hello\nWorld"},  // the closing \par begins no paragraph
      {"{\\rtf1 a\\par\\par b}", "a\n\nb"},
      {"{\\rtf1 a\\\nb\\\r\nc}", "a\nb\nc"},  // a backslash before a line end is \par
      {"{\\rtf1 line\r\nends\r are\n ignored}", "lineends are ignored"},
      {"{\\rtf1 \\{\\}\\\\}", "{}\\"},
      {"{\\rtf1 a\\tab b\\line c}", "a\tb\u2028c"},
      {"{\\rtf1 a\\~b\\-c\\_d}", "a\u00a0b\u00adc\u2011d"},
      {"{\\rtf1 \\lquote x\\rquote  \\ldblquote y\\rdblquote  a\\emdash b\\endash c\\bullet}",
       "\u2018x\u2019 \u201cy\u201d a\u2014b\u2013c\u2022"},
      {"{\\rtf1 split{\\b bold}{\\i  italic} end}", "splitbold italic end"},
      {"{\\rtf1 a{\\*\\unknowndestination hidden {nested}}b}", "ab"},
      {"{\\rtf1 a{\\unknownword shown}b}", "ashownb"},
      {"{\\rtf1{\\stylesheet{\\s1 Heading;}}{\\info{\\title T}{\\author A}}{\\header H}{\\footer F}body}", "body"},
      {"{\\rtf1 see {\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt the link}} here}", "see the link here"},
      {"{\\rtf1 a\\bin3 }}}b}", "ab"},  // binary data is skipped whatever it holds
      {"{\\rtf1 a\\cell b\\cell\\row c}", "a\tb\t\nc"},
  };
  for (const auto& c : cases) {
    QTextDocument document;
    EXPECT_EQ(Read(c.rtf, document), QString::fromUtf8(c.text)) << c.rtf;
  }
}

// A byte is decoded by the charset of the current font if it names one, otherwise by the
// document's code page. That is why the same \'e9 is "é" in \f0 and "й" in \f1, whose charset is
// 204.
TEST(RtfReader, CodePagesAndUnicode) {
  const struct {
    const char* rtf;
    const char* text;  // UTF-8
  } cases[] = {
      {"{\\rtf1\\ansi \\'e9t\\'e9 \\'80 \\'93q\\'94}", "été € “q”"},
      {"{\\rtf1\\ansi caf\xe9}", "café"},  // raw 8-bit text is in the code page too
      {"{\\rtf1\\ansi\\ansicpg1251 \\'cf\\'f0\\'e8\\'e2\\'e5\\'f2}", "Привет"},
      {"{\\rtf1\\ansi\\ansicpg1253 \\'e1\\'e2\\'e3}", "αβγ"},
      {"{\\rtf1\\ansi\\ansicpg932 \\'82\\'a0\\'82\\'a2}", "あい"},  // double-byte characters
      {"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset204 Arial Cyr;}}\\f0 \\'e9 \\f1 \\'e9}", "é й"},
      {"{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f0\\fcharset238 EE;}}\\f0 \\'b9}", "ą"},
      {"{\\rtf1\\uc1 \\u8364?x}", "€x"},
      {"{\\rtf1\\uc1 \\u8364\\'80x}", "€x"},
      {"{\\rtf1\\uc2 \\u1055\\'cf\\'cfx}", "Пx"},
      {"{\\rtf1\\uc0 \\u1055 x}", "Пx"},
      {"{\\rtf1 \\u-3913?}", "\uf0b7"},  // negative: signed 16 bits
      {"{\\rtf1 \\u-10179?\\u-8704?}", "😀"},
      {"{\\rtf1 {\\uc3 \\u1055 a}bc}", "Пbc"},  // fallback skipping ends with its group
      {"{\\rtf1\\uc1 \\u1055{\\b x}}", "Пx"},
      {"{\\rtf1 \\u-10179? alone}", "\ufffd alone"},  // a lone surrogate is no character
      {"{\\rtf1\\mac \\'8a}", "ä"},
      {"{\\rtf1\\ansi\\ansicpg999999 \\'e9}", "é"},  // unknown code pages read as Windows-1252
  };
  for (const auto& c : cases) {
    QTextDocument document;
    EXPECT_EQ(Read(c.rtf, document), QString::fromUtf8(c.text)) << c.rtf;
  }
}

TEST(RtfReader, FontsAndCharacterFormats) {
  // Every run is a single distinct letter, so the checks below can find a format by its letter.
  QTextDocument document;
  // The font table has no group per font; a semicolon ends each entry, and the nested \panose
  // group is no part of the name. In the colour table the first semicolon closes the empty entry
  // 0, so entry 1 is red, 2 has no components and 3 is blue.
  Read(
      "{\\rtf1\\ansi\\deff1{\\fonttbl\\f0\\fswiss Arial;\\f1\\froman{\\*\\panose 0202}Times New Roman;}"
      "{\\colortbl;\\red255\\green0\\blue0;;\\red0\\green0\\blue255;}"
      "a{\\f0\\fs20 b}{\\f7 c}{\\cf1\\highlight3 d}{\\cf2 e}{\\b\\i\\ul\\strike f}{\\b\\b0\\ul\\ulnone g}"
      "{\\super h}{\\sub i\\nosupersub j}{\\b k\\plain l}{\\uldb m}{\\ulwave n}}",
      document);
  // Must hold before anything else is checked, since the lookups below go by position in this
  // text.
  ASSERT_EQ(RtfTest::Text(document), "abcdefghijklmn");
  const auto at = [&](char c) { return FormatAt(document, int(RtfTest::Text(document).indexOf(QChar(c)))); };

  EXPECT_EQ(at('a').fontFamilies().toStringList(), QStringList{"Times New Roman"});  // \deff1
  EXPECT_EQ(at('a').fontPointSize(), 12);                                            // RTF's default
  EXPECT_EQ(at('b').fontFamilies().toStringList(), QStringList{"Arial"});
  // \fs counts half points, so \fs20 is 10 points.
  EXPECT_EQ(at('b').fontPointSize(), 10);
  EXPECT_EQ(at('c').fontFamilies().toStringList(), QStringList{"Times New Roman"});  // unknown font
  EXPECT_EQ(at('d').foreground().color(), QColor(255, 0, 0));
  EXPECT_EQ(at('d').background().color(), QColor(0, 0, 255));
  EXPECT_EQ(at('e').foreground().style(), Qt::NoBrush);  // an entry without components is automatic
  EXPECT_EQ(at('f').fontWeight(), QFont::Bold);
  EXPECT_TRUE(at('f').fontItalic());
  EXPECT_EQ(at('f').underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_TRUE(at('f').fontStrikeOut());
  EXPECT_NE(at('g').fontWeight(), QFont::Bold);
  EXPECT_EQ(at('g').underlineStyle(), QTextCharFormat::NoUnderline);
  EXPECT_EQ(at('h').verticalAlignment(), QTextCharFormat::AlignSuperScript);
  EXPECT_EQ(at('i').verticalAlignment(), QTextCharFormat::AlignSubScript);
  EXPECT_EQ(at('j').verticalAlignment(), QTextCharFormat::AlignNormal);
  EXPECT_EQ(at('k').fontWeight(), QFont::Bold);
  // \plain resets the character format in the middle of a group, so "l" loses the bold that "k"
  // has.
  EXPECT_NE(at('l').fontWeight(), QFont::Bold);  // \plain
  EXPECT_EQ(at('m').underlineStyle(), QTextCharFormat::SingleUnderline);
  EXPECT_EQ(at('n').underlineStyle(), QTextCharFormat::WaveUnderline);
}

TEST(RtfReader, ParagraphFormats) {
  QTextDocument document;
  // Distances are in twips and come out in pixels at 15 twips each: \li1440 is 96, \ri720 is 48,
  // \fi-360 is -24, \sb240 is 16 and \sa120 is 8.
  Read(
      "{\\rtf1\\pard\\qc\\li1440\\ri720\\fi-360\\sb240\\sa120 one\\par "
      "two\\par"  // paragraph properties hold until \pard
      "\\pard\\sl360\\slmult1 three\\par"
      "\\pard\\sl-300\\slmult0 four\\par"
      "\\pard\\sl300\\slmult0 five\\par"
      "\\pard\\tx720\\tqr\\tx2880\\tqc\\tldot\\tx4320\\tqdec\\tx5760 six\\par"
      "{\\pard\\qr seven\\par}\\qj eight}",
      document);
  // Seven paragraph ends and the unterminated "eight" make eight blocks. The checks below go by
  // block number, so a wrong count stops the test here.
  ASSERT_EQ(document.blockCount(), 8) << RtfTest::Text(document).toStdString();
  const auto block = [&](int i) { return document.findBlockByNumber(i).blockFormat(); };

  // The mask leaves out vertical alignment flags, which are not part of this check.
  EXPECT_EQ(block(0).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(block(0).leftMargin(), 96);
  EXPECT_EQ(block(0).rightMargin(), 48);
  EXPECT_EQ(block(0).textIndent(), -24);
  EXPECT_EQ(block(0).topMargin(), 16);
  EXPECT_EQ(block(0).bottomMargin(), 8);
  // The second paragraph sets nothing itself and still has the indent, because \par does not reset
  // paragraph properties. The third has none after its \pard.
  EXPECT_EQ(block(1).leftMargin(), 96);
  EXPECT_EQ(block(2).leftMargin(), 0);
  EXPECT_EQ(block(2).lineHeightType(), QTextBlockFormat::ProportionalHeight);
  // With \slmult1 the value is a multiple of single spacing, which is 240: 360 / 240 is 150
  // percent.
  EXPECT_EQ(block(2).lineHeight(), 150);
  // With \slmult0 the sign chooses the rule: a negative \sl is an exact height and a positive one
  // a minimum. Both are 300 / 15 = 20 pixels here.
  EXPECT_EQ(block(3).lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_EQ(block(3).lineHeight(), 20);
  EXPECT_EQ(block(4).lineHeightType(), QTextBlockFormat::MinimumHeight);
  EXPECT_EQ(block(4).lineHeight(), 20);
  // An alignment word such as \tqr applies to the next \tx only, so the first stop, with none
  // before it, is a left tab. The dot leader \tldot does not disturb the \tqc it follows. The last
  // stop is at 5760 / 15 = 384.
  const QList<QTextOption::Tab> tabs = block(5).tabPositions();
  ASSERT_EQ(tabs.size(), 4);
  EXPECT_EQ(tabs[0].position, 48);
  EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
  EXPECT_EQ(tabs[1].type, QTextOption::RightTab);
  EXPECT_EQ(tabs[2].type, QTextOption::CenterTab);
  EXPECT_EQ(tabs[3].type, QTextOption::DelimiterTab);
  EXPECT_EQ(tabs[3].position, 384);
  // The alignment set inside the group applies to "seven", whose \par is in the group too; "eight"
  // comes after the group and has its own \qj.
  EXPECT_EQ(block(6).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(block(7).alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);
}

// WordPad and older rich edits: {\pntext ...} shows the number, {\*\pn ...} describes it.
TEST(RtfReader, ListsOfTheOlderForm) {
  QTextDocument document;
  Read(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset2 Symbol;}}"
      "\\pard{\\pntext\\f1\\'b7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'b7}}\\fi-720\\li720 apple\\par"
      "{\\pntext\\f1\\'b7\\tab}pear\\par"
      "\\pard plain\\par"
      "\\pard{\\pntext\\f0 1)\\tab}{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnlcltr{\\pntxta )}}"
      "\\fi-360\\li720 first\\par"
      "{\\pntext\\f0 2)\\tab}second\\par}",
      document);
  // The content of \pntext must not reach the text, or the bullets and numbers would appear twice:
  // once as characters and once drawn by the list.
  EXPECT_EQ(RtfTest::Text(document), "apple\npear\nplain\nfirst\nsecond");
  const QTextList* bullets = document.findBlockByNumber(0).textList();
  ASSERT_NE(bullets, nullptr);
  EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
  // "pear" has no \pn group of its own. The description given with "apple" holds like any
  // paragraph property until \pard, so both share one list.
  EXPECT_EQ(document.findBlockByNumber(1).textList(), bullets);
  EXPECT_EQ(document.findBlockByNumber(2).textList(), nullptr);
  const QTextList* letters = document.findBlockByNumber(3).textList();
  ASSERT_NE(letters, nullptr);
  // The style comes from \pnlcltr in the description, not from the "1)" shown in \pntext.
  EXPECT_EQ(letters->format().style(), QTextListFormat::ListLowerAlpha);
  EXPECT_EQ(letters->format().numberSuffix(), ")");
  // The item is numbered by Qt from its place in the list: second item, lower-case letters, suffix
  // ")".
  EXPECT_EQ(letters->itemText(document.findBlockByNumber(4)), "b)");
}

// Word: the lists in the header, \lsN\ilvlN on the paragraphs, {\listtext ...} for readers without lists.
TEST(RtfReader, ListsOfTheListTable) {
  QTextDocument document;
  // A paragraph finds its list in steps: \lsN names an override, the override's \listid names a
  // list, and \ilvlN picks the level in it. Here \ls1 leads to list 100 with two levels, \ls2 to
  // the bullets of list 200, \ls3 to list 300 without numbers, and \ls9 to nothing.
  Read(
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Calibri;}{\\f3\\fcharset2 Symbol;}}"
      "{\\*\\listtable"
      "{\\list\\listtemplateid10"
      "{\\listlevel\\levelnfc0\\levelstartat1{\\leveltext\\leveltemplateid1\\'03(\\'00);}{\\levelnumbers\\'02;}"
      "\\fi-360\\li720}"
      "{\\listlevel\\levelnfc4{\\leveltext\\'02\\'01.;}{\\levelnumbers\\'01;}\\fi-360\\li1440}"
      "{\\listname ;}\\listid100}"
      "{\\list\\listtemplateid11{\\listlevel\\levelnfc23{\\leveltext\\'01\\u-3913 ?;}{\\levelnumbers;}\\f3}\\listid200}"
      "{\\list\\listtemplateid12{\\listlevel\\levelnfc255{\\leveltext\\'00;}}\\listid300}}"
      "{\\*\\listoverridetable{\\listoverride\\listid100\\listoverridecount0\\ls1}"
      "{\\listoverride\\listid200\\listoverridecount0\\ls2}{\\listoverride\\listid300\\listoverridecount0\\ls3}}"
      "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext\\pard\\plain (1)\\tab}one\\par"
      "\\pard\\ls1\\ilvl1\\fi-360\\li1440{\\listtext\\pard\\plain a.\\tab}one.a\\par"
      "\\pard\\ls1\\ilvl0\\fi-360\\li720{\\listtext\\pard\\plain (2)\\tab}two\\par"
      "\\pard\\ls2{\\listtext\\f3\\'b7\\tab}dot\\par"
      "\\pard\\ls3 unnumbered\\par"
      "\\pard\\ls9 missing override\\par"
      "\\pard\\ls1\\ilvl0{\\*\\pn\\pnlvlblt{\\pntxtb\\'b7}}both forms\\par}",
      document);
  EXPECT_EQ(RtfTest::Text(document), "one\none.a\ntwo\ndot\nunnumbered\nmissing override\nboth forms");
  const QTextBlock one = document.findBlockByNumber(0);
  const QTextList* numbers = one.textList();
  ASSERT_NE(numbers, nullptr);
  EXPECT_EQ(numbers->format().style(), QTextListFormat::ListDecimal);
  // The level text starts with its length, 3, followed by "(", the placeholder \'00 for the
  // level's number, and ")". What stands before the placeholder is the prefix and what stands
  // after it the suffix.
  EXPECT_EQ(numbers->format().numberPrefix(), "(");
  EXPECT_EQ(numbers->format().numberSuffix(), ")");
  // Qt counts list indents from 1, so level 0 has indent 1 and level 1, checked below, has 2.
  EXPECT_EQ(numbers->format().indent(), 1);
  // Those 600 twips are 40 pixels, the default indent width of a QTextDocument for one step; the
  // remaining 120 twips are 8 pixels.
  EXPECT_EQ(one.blockFormat().leftMargin(), 8);  // 720 twips less the list's own indent of 600
  EXPECT_EQ(one.blockFormat().textIndent(), 0);  // the hanging number is Qt's to draw
  const QTextList* letters = document.findBlockByNumber(1).textList();
  ASSERT_NE(letters, nullptr);
  EXPECT_NE(letters, numbers);
  EXPECT_EQ(letters->format().style(), QTextListFormat::ListLowerAlpha);
  EXPECT_EQ(letters->format().indent(), 2);
  // Returning to level 0 must continue the earlier list object. A new list would start again at
  // "(1)", and the nested item does not count towards the "(2)" below.
  EXPECT_EQ(document.findBlockByNumber(2).textList(), numbers);
  EXPECT_EQ(numbers->itemText(document.findBlockByNumber(2)), "(2)");
  const QTextList* bullets = document.findBlockByNumber(3).textList();
  ASSERT_NE(bullets, nullptr);
  EXPECT_EQ(bullets->format().style(), QTextListFormat::ListDisc);
  // Number format 255 means no number, so the paragraph is no list item although its \ls3 is
  // valid.
  EXPECT_EQ(document.findBlockByNumber(4).textList(), nullptr);
  ASSERT_NE(document.findBlockByNumber(5).textList(), nullptr);  // still an item, if not its number
  // Word marks items in both forms for older readers; \ls keeps the list's identity.
  EXPECT_EQ(document.findBlockByNumber(6).textList(), numbers);
  // The paragraphs between belong to other lists or to none and do not interrupt the count: "one",
  // "two" and this item are the first three.
  EXPECT_EQ(numbers->itemText(document.findBlockByNumber(6)), "(3)");
}

// Reduces each picture line of the summary to its first four words, such as "picture 20x10 shown
// 20x10", dropping what follows. Several pictures are joined with "|", so a duplicate makes the
// comparison fail, and a document without pictures gives an empty string.
QString PictureSummary(const QTextDocument& document) {
  QStringList pictures;
  for (const QString& line : RtfTest::Summarize(document)) {
    if (line.contains("picture")) pictures << line.trimmed().section(' ', 0, 3);
  }
  return pictures.join('|');
}

TEST(RtfReader, Pictures) {
  const QByteArray png = RtfTest::EncodePng(RtfTest::SamplePicture(20, 10));
  const QByteArray hex = png.toHex();
  // The goal size is in twips: 600 x 150 is 40 x 10 pixels. The scales are percentages of the
  // picture's own 20 x 10, giving 10 x 20. The second line break in the broken hex comes after 17
  // digits, in the middle of a byte, so a reader must carry the half byte across it. Of the
  // \shppict and \nonshppict pair only the first may be kept.
  const struct {
    const char* name;
    QByteArray body;
    const char* expected;
  } cases[] = {
      {"hex PNG at its own size", "{\\pict\\pngblip\\picw20\\pich10 " + hex + "}", "picture 20x10 shown 20x10"},
      {"hex broken by line ends and spaces",
       "{\\pict\\pngblip " + hex.left(10) + "\r\n " + hex.mid(10, 7) + "\n" + hex.mid(17) + "}",
       "picture 20x10 shown 20x10"},
      {"goal size in twips", "{\\pict\\pngblip\\picwgoal600\\pichgoal150 " + hex + "}", "picture 20x10 shown 40x10"},
      {"scaled", "{\\pict\\pngblip\\picscalex50\\picscaley200 " + hex + "}", "picture 20x10 shown 10x20"},
      {"binary data", "{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}",
       "picture 20x10 shown 20x10"},
      {"kept shape picture, skipped old form",
       "{\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn a}{\\sv 1}}}\\pngblip " + hex + "}}{\\nonshppict{\\pict\\pngblip " +
           hex + "}}",
       "picture 20x10 shown 20x10"},
      {"metafile skipped", "{\\pict\\wmetafile8 " + hex + "}", ""},
      {"undecodable data skipped", "{\\pict\\pngblip 89504e470d0a1a0a0000}", ""},
      {"truncated PNG skipped", "{\\pict\\pngblip " + hex.left(hex.size() / 2) + "}", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTextDocument document;
    // The letters on both sides show that reading resumes in the right place after the picture,
    // also when its data is skipped or binary.
    ReadOrFail(WrapBody("a" + c.body + "b"), document);
    EXPECT_EQ(PictureSummary(document), QString(c.expected));
    EXPECT_EQ(RtfTest::Text(document).remove(QChar::ObjectReplacementCharacter), "ab");
  }
}

// The paragraph mark's character format is what an empty paragraph shows and what typing there uses.
TEST(RtfReader, EmptyParagraphKeepsItsCharacterFormat) {
  QTextDocument document;
  // The \par stands inside the group, so the paragraph ends while \fs40 and \b are still in force;
  // the "b" after the group starts a new paragraph.
  Read(WrapBody("a\\par{\\fs40\\b\\par}b"), document);
  ASSERT_EQ(document.blockCount(), 3);
  // An empty paragraph has no character to ask, so the format is taken from the block itself.
  // \fs40 is 20 points.
  const QTextCharFormat empty = document.findBlockByNumber(1).charFormat();
  EXPECT_EQ(empty.fontPointSize(), 20);
  EXPECT_EQ(empty.fontWeight(), QFont::Bold);
}

// Loading replaces the content and is no step the user can undo.
TEST(RtfReader, ReplacesContentWithoutUndoStep) {
  QTextDocument document;
  document.setPlainText("old");
  ReadOrFail(WrapBody("new"), document);
  EXPECT_EQ(RtfTest::Text(document), "new");
  // Undo must still be switched on after loading, so that later edits can be undone. The next
  // check would also pass with undo left off, which is why both are needed.
  EXPECT_TRUE(document.isUndoRedoEnabled());
  EXPECT_FALSE(document.isUndoAvailable());
}

}  // namespace
