// The writer: the header tables, then each block as a paragraph with its format, its runs of text
// in groups of their own and its pictures.
#include <QTextBlock>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QTextList>
#include <algorithm>

#include "ui/rtf/rtf.h"
#include "ui/rtf/rtf_codepage.h"
#include "ui/rtf/rtf_limits.h"
#include "ui/rtf/rtf_list_styles.h"
#include "ui/rtf/rtf_output.h"
#include "ui/rtf/rtf_picture.h"
#include "ui/rtf/rtf_units.h"
#include "ui/rtf/rtf_writer_tables.h"

namespace Rtf {

namespace {

// Works in two passes over the document. Constructing tables_ walks it once and numbers the fonts,
// colours and lists; Write then prints those tables and walks the blocks again, referring to the
// numbers. The document is held by reference and must not change between the passes, or a lookup
// could miss its entry.
class Writer {
 public:
  explicit Writer(const QTextDocument& document) : document_(document), tables_(document) {}

  QByteArray Write() {
    out_.BeginGroup();
    out_.Word("rtf", 1);
    out_.Word("ansi");
    out_.Word("ansicpg", kWindows1252);
    // Font 0 is the document's default font, which the tables enter before any other.
    out_.Word("deff", 0);
    out_.Word("uc", 1);
    out_.LineEnd();
    tables_.Write(out_);
    for (QTextBlock block = document_.begin(); block.isValid(); block = block.next()) WriteBlock(block);
    out_.EndGroup();
    out_.LineEnd();
    return out_.Take();
  }

 private:
  // Every block ends with \par, the last one too: a reader drops the empty paragraph after it.
  void WriteBlock(const QTextBlock& block) {
    // Written outside any group, so it holds until the next block's \pard clears it.
    WriteParagraphFormat(block);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      const QTextCharFormat format = fragment.charFormat();
      if (format.isImageFormat()) {
        // Neighbouring pictures with the same format share a fragment, with one replacement
        // character each, so three of them give three picture groups.
        for (qsizetype i = fragment.text().count(QChar::ObjectReplacementCharacter); i > 0; --i) {
          WritePicture(format.toImageFormat());
        }
        continue;
      }
      out_.BeginGroup();
      WriteCharacterFormat(format);
      QString text = fragment.text();
      // A replacement character stands for an embedded object and has no meaning as text.
      out_.Text(text.remove(QChar::ObjectReplacementCharacter));
      out_.EndGroup();
    }
    // The paragraph mark carries the block's own character format, which an empty block shows.
    out_.BeginGroup();
    WriteCharacterFormat(block.charFormat());
    out_.Word("par");
    out_.EndGroup();
    out_.LineEnd();
  }

  void WriteParagraphFormat(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    out_.Word("pard");
    // The mask drops the vertical bits. Left alignment writes no word because \pard has already
    // set it.
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & (Qt::AlignRight | Qt::AlignTrailing)) out_.Word("qr");
    if (alignment & Qt::AlignHCenter) out_.Word("qc");
    if (alignment & Qt::AlignJustify) out_.Word("qj");

    const int indentWidthTwips = PixelsToTwips(document_.indentWidth());
    // Block indent is counted in steps of the document's indent width: with 40 pixels a step is
    // 600 twips, so indent 2 adds 1200.
    int leftTwips = PixelsToTwips(format.leftMargin()) + format.indent() * indentWidthTwips;
    int firstLineTwips = PixelsToTwips(format.textIndent());
    const QTextList* list = block.textList();
    // A block outside any list has a null list, which the tables never enter, so the number is 0.
    // The list is therefore dereferenced only behind a test for a number above 0.
    const int listNumber = tables_.ListNumber(list);
    if (listNumber > 0) {
      const int indent = list->format().indent();
      leftTwips += indent * indentWidthTwips;
      // Pulls the first line back to the left of the text, which leaves room for the number or
      // bullet.
      firstLineTwips -= kListHangingTwips;
      out_.Word("ls", listNumber);
      // Qt counts list indents from 1 and RTF levels from 0: indent 1 is level 0, and an indent of
      // 0 is held at level 0 too.
      out_.Word("ilvl", std::clamp(indent - 1, 0, Limits::kMaxListLevel));
    }
    WriteNonZero("li", leftTwips);
    WriteNonZero("ri", PixelsToTwips(format.rightMargin()));
    WriteNonZero("fi", firstLineTwips);
    WriteNonZero("sb", PixelsToTwips(format.topMargin()));
    WriteNonZero("sa", PixelsToTwips(format.bottomMargin()));
    WriteLineSpacing(format);
    WriteTabs(format);
    if (listNumber > 0) WriteListText(block);
  }

  void WriteLineSpacing(const QTextBlockFormat& format) {
    switch (format.lineHeightType()) {
      case QTextBlockFormat::ProportionalHeight:
        // With \slmult1 the value counts in 240ths of a single line: 150 percent gives 360.
        out_.Word("sl", RoundToInt(format.lineHeight() * 240.0 / 100.0));
        out_.Word("slmult", 1);
        break;
      case QTextBlockFormat::MinimumHeight:
        out_.Word("sl", PixelsToTwips(format.lineHeight()));
        out_.Word("slmult", 0);
        break;
      case QTextBlockFormat::FixedHeight:
        // The negative sign marks an exact height, where a positive one means at least: 20 pixels
        // become -300.
        out_.Word("sl", -PixelsToTwips(format.lineHeight()));
        out_.Word("slmult", 0);
        break;
      default:
        break;
    }
  }

  void WriteTabs(const QTextBlockFormat& format) {
    for (const QTextOption::Tab& tab : format.tabPositions()) {
      // The kind of a tab goes before its position; a left tab needs no word.
      if (tab.type == QTextOption::RightTab) out_.Word("tqr");
      if (tab.type == QTextOption::CenterTab) out_.Word("tqc");
      if (tab.type == QTextOption::DelimiterTab) out_.Word("tqdec");
      out_.Word("tx", PixelsToTwips(tab.position));
    }
  }

  // The item's number as text, for readers that know no lists; readers that do skip it.
  void WriteListText(const QTextBlock& block) {
    const QTextList* list = block.textList();
    const std::optional<QChar> bullet = BulletOfStyle(list->format().style());
    out_.BeginGroup();
    out_.Word("listtext");
    // A bullet style gives its character, a numbered one the text Qt computes for this item.
    out_.Text(bullet ? QString(*bullet) : list->itemText(block));
    out_.Word("tab");
    out_.EndGroup();
  }

  // Writes only words that switch something on, never one that switches it off. That works because
  // both callers open a group first, and closing it restores the plain state for the next run.
  void WriteCharacterFormat(const QTextCharFormat& format) {
    out_.Word("f", tables_.FontNumber(format));
    // The same limits apply when the reader takes in a size, so a written size is read back
    // unchanged: 10.5 points become 21.
    out_.Word("fs", std::clamp(PointsToHalfPoints(PointSize(format)), Limits::kMinFontHalfPoints,
                               Limits::kMaxFontHalfPoints));
    // RTF has bold or not bold and no weights between, so DemiBold and heavier all become \b.
    if (format.fontWeight() >= QFont::DemiBold) out_.Word("b");
    if (format.fontItalic()) out_.Word("i");
    WriteUnderline(format);
    if (format.fontStrikeOut()) out_.Word("strike");
    if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) out_.Word("super");
    if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) out_.Word("sub");
    const QBrush foreground = format.foreground();
    // Without a brush no word is written and the colour stays automatic. The tables skip the same
    // brushes, so a colour looked up here has been gathered.
    if (foreground.style() != Qt::NoBrush) out_.Word("cf", tables_.ColorNumber(foreground.color()));
    const QBrush background = format.background();
    if (background.style() != Qt::NoBrush) out_.Word("highlight", tables_.ColorNumber(background.color()));
  }

  void WriteUnderline(const QTextCharFormat& format) {
    // An explicit underline style wins; the plain underline flag counts only when no style is set.
    const QTextCharFormat::UnderlineStyle style = format.hasProperty(QTextFormat::TextUnderlineStyle)
                                                      ? format.underlineStyle()
                                                  : format.fontUnderline() ? QTextCharFormat::SingleUnderline
                                                                           : QTextCharFormat::NoUnderline;
    switch (style) {
      case QTextCharFormat::SingleUnderline:
        out_.Word("ul");
        break;
      case QTextCharFormat::DashUnderline:
        out_.Word("uldash");
        break;
      case QTextCharFormat::DotLine:
        out_.Word("uld");
        break;
      case QTextCharFormat::DashDotLine:
        out_.Word("uldashd");
        break;
      case QTextCharFormat::DashDotDotLine:
        out_.Word("uldashdd");
        break;
      case QTextCharFormat::WaveUnderline:
        out_.Word("ulwave");
        break;
      default:
        break;  // none, and the spell checker's marks, which are no formatting
    }
  }

  // Tries the format's point size, its pixel size, then the same two of the default font. A QFont
  // reports -1 for the unit it was not set in, so both must be asked. 16 pixels give 12 points.
  double PointSize(const QTextCharFormat& format) const {
    constexpr double kPointsPerPixel = 0.75;  // at 96 pixels per inch
    constexpr double kFallbackPoints = 12.0;
    if (format.fontPointSize() > 0) return format.fontPointSize();
    if (format.intProperty(QTextFormat::FontPixelSize) > 0) {
      return format.intProperty(QTextFormat::FontPixelSize) * kPointsPerPixel;
    }
    const QFont font = document_.defaultFont();
    if (font.pointSizeF() > 0) return font.pointSizeF();
    if (font.pixelSize() > 0) return font.pixelSize() * kPointsPerPixel;
    return kFallbackPoints;
  }

  void WritePicture(const QTextImageFormat& format) {
    const QByteArray bytes = PictureBytesForWriting(document_, format);
    // Returns before the group is opened, so a picture without data leaves no trace.
    if (bytes.isEmpty()) return;
    const QSize pixels = EncodedPictureSize(bytes);
    const QSizeF shown = ShownPictureSize(format, pixels);
    out_.BeginGroup();
    out_.Word("pict");
    out_.Word(IsJpeg(bytes) ? "jpegblip" : "pngblip");
    out_.Word("picw", pixels.width());
    out_.Word("pich", pixels.height());
    // The goal sizes carry the size on the page in twips, apart from the pixel size of the data:
    // 100 pixels shown give 1500.
    out_.Word("picwgoal", PixelsToTwips(shown.width()));
    out_.Word("pichgoal", PixelsToTwips(shown.height()));
    out_.Hex(bytes);
    out_.EndGroup();
  }

  // Zero can be left out because \pard has just set these measures to zero.
  void WriteNonZero(std::string_view word, int value) {
    if (value != 0) out_.Word(word, value);
  }

  const QTextDocument& document_;
  WriterTables tables_;
  Output out_;
};

}  // namespace

QByteArray WriteDocument(const QTextDocument& document) { return Writer(document).Write(); }

}  // namespace Rtf
