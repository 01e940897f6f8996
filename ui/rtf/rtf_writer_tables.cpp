/*
 * Gathers the fonts, colours and lists a document uses and writes them as the RTF header tables.
 * The constructor walks the blocks and their fragments and gives each new entry the next number,
 * and the lookup methods answer from those numbers. Write prints the entries in the order they
 * were gathered, so an entry's place in its table agrees with the number the body uses. Looking up
 * something that was not gathered gives 0: the default font, the automatic colour or no list.
 */
#include "ui/rtf/rtf_writer_tables.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <algorithm>

#include "ui/rtf/rtf_list_styles.h"
#include "ui/rtf/rtf_output.h"
#include "ui/rtf/rtf_units.h"

namespace Rtf {

namespace {

// An RTF list describes nine levels, 0 to 8, whichever of them its paragraphs use.
constexpr int kLevels = 9;
// The level text's length is one byte.
constexpr qsizetype kMaxAffix = 100;

// Control characters have no place in a number's text, and would upset its length.
QString Affix(QString text) {
  text.removeIf([](QChar c) { return c.unicode() < 0x20; });
  return text.left(kMaxAffix);
}

// An undefined style is written as a disc, so that the number format and the bullet lookup agree.
QTextListFormat::Style WrittenStyle(const QTextListFormat& format) {
  const QTextListFormat::Style style = format.style();
  return style == QTextListFormat::ListStyleUndefined ? QTextListFormat::ListDisc : style;
}

// A QTextList has one format, so its levels share the same style and affixes; they differ in the
// indent and in the number's placeholder.
void WriteLevel(Output& out, const QTextListFormat& format, int level, int indentTwips) {
  const QTextListFormat::Style style = WrittenStyle(format);
  const int numberFormat = NumberFormatOfStyle(style);
  out.BeginGroup();
  out.Word("listlevel");
  out.Word("levelnfc", numberFormat);
  out.Word("levelnfcn", numberFormat);
  out.Word("leveljc", 0);
  out.Word("leveljcn", 0);
  out.Word("levelfollow", 0);
  out.Word("levelstartat", 1);

  out.BeginGroup();
  out.Word("leveltext");
  if (const std::optional<QChar> bullet = BulletOfStyle(style)) {
    // The text starts with its length, here one character; the closing semicolon is not counted.
    out.Byte(1);
    out.Text(QString(*bullet));
    out.Text(u";");
    out.EndGroup();
    out.BeginGroup();
    out.Word("levelnumbers");
    // A bullet has no number to fill in, so the list of placeholder positions is empty.
    out.Text(u";");
  } else {
    // A list without affixes of its own shows numbers as "1.".
    const QString prefix = Affix(format.numberPrefix());
    const QString suffix = Affix(format.hasProperty(QTextFormat::ListNumberSuffix) ? format.numberSuffix() : ".");
    // The 1 is the placeholder: "(" and ")" around a number give 3. The longest case is 100 + 1 +
    // 100 = 201, which fits a byte.
    out.Byte(static_cast<uint8_t>(prefix.size() + 1 + suffix.size()));
    out.Text(prefix);
    // The level's own index is the placeholder that a reader replaces with the item's number.
    out.Byte(static_cast<uint8_t>(level));
    out.Text(suffix);
    out.Text(u";");
    out.EndGroup();
    out.BeginGroup();
    out.Word("levelnumbers");
    // The placeholder's position counts from 1, as the length byte is at 0: after the prefix "("
    // it is 2.
    out.Byte(static_cast<uint8_t>(prefix.size() + 1));
    out.Text(u";");
  }
  out.EndGroup();

  out.Word("fi", -kListHangingTwips);
  // With steps of 600 twips level 0 is indented by 600 and level 2 by 1800, the same as the writer
  // adds for list indents 1 and 3.
  out.Word("li", (level + 1) * indentTwips);
  out.EndGroup();
}

}  // namespace

WriterTables::WriterTables(const QTextDocument& document)
    : document_(document), defaultFamily_(document.defaultFont().family()) {
  // Must come before any gathering, since the header names font 0 as the default.
  fonts_.append(defaultFamily_);
  fontNumbers_.insert(defaultFamily_, 0);
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    // The block's own format is needed too: the writer puts it on the paragraph mark, even in an
    // empty block.
    Gather(block.charFormat());
    for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) Gather(fragment.fragment().charFormat());
    const QTextList* list = block.textList();
    if (list && !listNumbers_.contains(list)) {
      lists_.append(list);
      // Numbered after the append, so the first list is 1 and 0 is left to mean no list.
      listNumbers_.insert(list, int(lists_.size()));
    }
  }
}

// Only the first family of a format counts; fallback families after it are not written.
QString WriterTables::Family(const QTextCharFormat& format) const {
  const QString family = format.fontFamilies().toStringList().value(0);
  return family.isEmpty() ? defaultFamily_ : family;
}

int WriterTables::FontNumber(const QTextCharFormat& format) const { return fontNumbers_.value(Family(format)); }

// rgb() leaves out transparency, so colours that differ only in alpha share an entry. GatherBrush
// has to use the same key.
int WriterTables::ColorNumber(const QColor& color) const { return colorNumbers_.value(color.rgb()); }

int WriterTables::ListNumber(const QTextList* list) const { return listNumbers_.value(list); }

void WriterTables::Gather(const QTextCharFormat& format) {
  const QString family = Family(format);
  if (!fontNumbers_.contains(family)) {
    // Numbered before the append, unlike colours and lists, because font numbers start at 0.
    fontNumbers_.insert(family, int(fonts_.size()));
    fonts_.append(family);
  }
  GatherBrush(format, QTextFormat::ForegroundBrush);
  GatherBrush(format, QTextFormat::BackgroundBrush);
}

void WriterTables::GatherBrush(const QTextCharFormat& format, int property) {
  const QBrush brush = format.brushProperty(property);
  if (brush.style() == Qt::NoBrush) return;
  const QRgb rgb = brush.color().rgb();
  if (colorNumbers_.contains(rgb)) return;
  colors_.append(rgb);
  colorNumbers_.insert(rgb, int(colors_.size()));
}

void WriterTables::Write(Output& out) const {
  WriteFonts(out);
  WriteColors(out);
  WriteLists(out);
}

void WriterTables::WriteFonts(Output& out) const {
  out.BeginGroup();
  out.Word("fonttbl");
  for (qsizetype i = 0; i < fonts_.size(); ++i) {
    out.BeginGroup();
    out.Word("f", int(i));
    out.Word("fnil");
    out.Word("fcharset", 0);
    QString name = fonts_[i];
    // A semicolon ends the entry, so one inside the name would cut it short.
    out.Text(name.remove(u';'));
    out.Text(u";");
    out.EndGroup();
  }
  out.EndGroup();
  out.LineEnd();
}

void WriterTables::WriteColors(Output& out) const {
  if (colors_.isEmpty()) return;
  out.BeginGroup();
  out.Word("colortbl");
  // The empty first entry is colour 0, the automatic one; the gathered colours follow from 1.
  out.Text(u";");
  for (const QRgb rgb : colors_) {
    out.Word("red", qRed(rgb));
    out.Word("green", qGreen(rgb));
    out.Word("blue", qBlue(rgb));
    out.Text(u";");
  }
  out.EndGroup();
  out.LineEnd();
}

void WriterTables::WriteLists(Output& out) const {
  if (lists_.isEmpty()) return;
  const int indentTwips = PixelsToTwips(document_.indentWidth());
  out.BeginGroup();
  out.Word("*");
  out.Word("listtable");
  for (qsizetype i = 0; i < lists_.size(); ++i) {
    // One number serves as template id, list id and, in the table below, as \ls number.
    const int number = int(i + 1);
    out.LineEnd();
    out.BeginGroup();
    out.Word("list");
    out.Word("listtemplateid", number);
    for (int level = 0; level < kLevels; ++level) WriteLevel(out, lists_[i]->format(), level, indentTwips);
    out.BeginGroup();
    out.Word("listname");
    out.Text(u";");
    out.EndGroup();
    out.Word("listid", number);
    out.EndGroup();
  }
  out.EndGroup();
  out.LineEnd();

  // A paragraph's \ls points to an override, not to a list, so each list gets one that changes
  // nothing.
  out.BeginGroup();
  out.Word("*");
  out.Word("listoverridetable");
  for (qsizetype i = 0; i < lists_.size(); ++i) {
    const int number = int(i + 1);
    out.BeginGroup();
    out.Word("listoverride");
    out.Word("listid", number);
    out.Word("listoverridecount", 0);
    out.Word("ls", number);
    out.EndGroup();
  }
  out.EndGroup();
  out.LineEnd();
}

}  // namespace Rtf
