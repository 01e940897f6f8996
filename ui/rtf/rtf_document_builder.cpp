/*
 * Buffers text while its character format stays the same and writes it at the cursor when the
 * format changes, a picture arrives or the paragraph ends. A paragraph gets its block format and
 * list at its end, in the block the cursor is in; the next block is inserted only when more
 * content follows. The font, colour and list tables are consulted at each flush or paragraph end,
 * so they must stay alive while the builder is in use.
 */
#include "ui/rtf/rtf_document_builder.h"

#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>

#include "ui/rtf/rtf_list_styles.h"
#include "ui/rtf/rtf_units.h"

namespace Rtf {

namespace {

// Characters with a meaning of their own inside a QTextDocument (block and frame separators,
// object placeholders) or none at all never enter it as text.
bool IsReservedCharacter(char16_t c) {
  return c == 0x2029 || c == 0xFDD0 || c == 0xFDD1 || c == 0xFFFC || c == 0xFFFE || c == 0xFFFF;
}

// Works on the whole buffered run, so a pair whose halves came in separate AppendText calls of the
// same format stays intact.
void ReplaceLoneSurrogates(QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
      ++i;
    } else if (text[i].isSurrogate()) {
      text[i] = QChar::ReplacementCharacter;
    }
  }
}

QTextOption::Tab TabOf(const TabStop& stop) {
  const QChar delimiter = stop.type == QTextOption::DelimiterTab ? QChar(u'.') : QChar();
  return QTextOption::Tab(TwipsToPixels(stop.twips), stop.type, delimiter);
}

}  // namespace

DocumentBuilder::DocumentBuilder(QTextDocument& document, const FontTable& fonts, const ColorTable& colors,
                                 const ListTable& lists)
    : document_(document), cursor_(&document), fonts_(fonts), colors_(colors), lists_(lists) {
  cursor_.beginEditBlock();  // one layout pass at the end, not one per insertion
}

DocumentBuilder::~DocumentBuilder() { cursor_.endEditBlock(); }

void DocumentBuilder::AppendText(const QString& text, const CharacterState& character) {
  if (text.isEmpty()) return;
  BeginPendingParagraph();
  if (character != pendingCharacter_) {
    FlushText();
    pendingCharacter_ = character;
  }
  for (const QChar c : text) {
    // insertText would turn a line feed into a new block that paragraphs_ does not count, so
    // control characters other than the tab are dropped.
    if (c.unicode() < 0x20 && c != u'\t') continue;
    pendingText_ += IsReservedCharacter(c.unicode()) ? QChar(QChar::ReplacementCharacter) : c;
  }
}

void DocumentBuilder::AppendPicture(const DecodedPicture& picture, const CharacterState& character) {
  BeginPendingParagraph();
  FlushText();
  pendingCharacter_ = character;
  // The counter keeps names distinct (rtf-picture-1, rtf-picture-2); a repeated name would replace
  // the earlier picture's resource.
  const QUrl name(QStringLiteral("rtf-picture-%1").arg(++pictures_));
  document_.addResource(QTextDocument::ImageResource, name, picture.image);
  document_.addResource(QTextDocument::ImageResource, EncodedPictureName(name.toString()), picture.encoded);
  QTextImageFormat format;
  format.setName(name.toString());
  format.setWidth(picture.size.width());
  format.setHeight(picture.size.height());
  cursor_.insertImage(format);
}

void DocumentBuilder::EndParagraph(const ParagraphState& paragraph, const CharacterState& character) {
  // An empty paragraph needs a block too: of two \par in a row, the second first inserts the block
  // it then formats.
  BeginPendingParagraph();
  FlushText();
  FormatParagraph(paragraph, character);
  paragraphPending_ = true;
}

void DocumentBuilder::Finish(const ParagraphState& paragraph, const CharacterState& character) {
  // A document's closing \par ends its last paragraph; it does not begin an empty one.
  if (paragraphPending_) return;
  FlushText();
  FormatParagraph(paragraph, character);
}

void DocumentBuilder::BeginPendingParagraph() {
  if (!paragraphPending_) return;
  paragraphPending_ = false;
  // paragraphs_ starts at 1 for the block the document already has, so a limit of N allows N - 1
  // insertions. Past the limit a line separator stands in for the break: the text goes on in the
  // last block, and each later paragraph's format replaces that block's.
  if (paragraphs_ < Limits::kMaxParagraphs) {
    cursor_.insertBlock();
    ++paragraphs_;
  } else {
    // Buffered rather than inserted, it still comes before the text or picture that follows,
    // because both go through the buffer first.
    pendingText_ += QChar(QChar::LineSeparator);
  }
}

void DocumentBuilder::FlushText() {
  if (pendingText_.isEmpty()) return;
  ReplaceLoneSurrogates(pendingText_);
  cursor_.insertText(pendingText_, CharFormat(pendingCharacter_));
  pendingText_.clear();
}

void DocumentBuilder::FormatParagraph(const ParagraphState& paragraph, const CharacterState& character) {
  const std::optional<QTextListFormat> list = ListFormat(paragraph);
  // insertBlock carries over the previous block's format with its list membership. Setting a
  // complete format clears that, so the list has to be joined afterwards.
  cursor_.setBlockFormat(BlockFormat(paragraph, list ? &*list : nullptr));
  cursor_.setBlockCharFormat(CharFormat(character));
  if (list) {
    JoinList(paragraph, *list);
  } else {
    // An ordinary paragraph ends the run, so a later \pn paragraph starts a new list even with the
    // same numbering.
    previousWasLegacyList_ = false;
  }
}

QTextCharFormat DocumentBuilder::CharFormat(const CharacterState& character) const {
  QTextCharFormat format;
  QString family = fonts_.Family(character.font);
  // A font number that is unknown or has no name falls back to the default font, which -1 asks
  // for.
  if (family.isEmpty()) family = fonts_.Family(-1);
  if (!family.isEmpty()) format.setFontFamilies({family});
  format.setFontPointSize(character.halfPoints / 2.0);
  if (character.bold) format.setFontWeight(QFont::Bold);
  if (character.italic) format.setFontItalic(true);
  if (character.underline != QTextCharFormat::NoUnderline) format.setUnderlineStyle(character.underline);
  if (character.strike) format.setFontStrikeOut(true);
  if (character.vertical != QTextCharFormat::AlignNormal) format.setVerticalAlignment(character.vertical);
  if (const auto color = colors_.At(character.foreground)) format.setForeground(*color);
  if (const auto color = colors_.At(character.background)) format.setBackground(*color);
  return format;
}

QTextBlockFormat DocumentBuilder::BlockFormat(const ParagraphState& paragraph, const QTextListFormat* list) const {
  QTextBlockFormat format;
  if (paragraph.alignment != Qt::AlignLeft) format.setAlignment(paragraph.alignment);

  int leftTwips = paragraph.leftTwips;
  int firstLineTwips = paragraph.firstLineTwips;
  if (list) {
    // Qt itself indents a list item by indent() steps of the document's indent width, so that part
    // comes off the left margin. If the steps add up to 1200 twips, a left indent of 1440 leaves
    // 240, and one of 1000 gives 0 instead of a negative margin.
    const int listIndentTwips = list->indent() * PixelsToTwips(document_.indentWidth());
    leftTwips = std::max(0, leftTwips - listIndentTwips);
    // Qt draws the marker to the left of the text, so the usual hanging first line is cancelled: a
    // first-line indent of -kListHangingTwips becomes 0.
    firstLineTwips += kListHangingTwips;
  }
  if (leftTwips != 0) format.setLeftMargin(TwipsToPixels(leftTwips));
  if (paragraph.rightTwips != 0) format.setRightMargin(TwipsToPixels(paragraph.rightTwips));
  if (firstLineTwips != 0) format.setTextIndent(TwipsToPixels(firstLineTwips));
  if (paragraph.spaceBeforeTwips != 0) format.setTopMargin(TwipsToPixels(paragraph.spaceBeforeTwips));
  if (paragraph.spaceAfterTwips != 0) format.setBottomMargin(TwipsToPixels(paragraph.spaceAfterTwips));

  const int spacing = paragraph.lineSpacingTwips;
  if (spacing > 0 && paragraph.lineSpacingMultiple) {
    // A multiple counts 240 as one line, so 360 gives 150 percent. Otherwise the sign decides:
    // positive is a minimum height, negative an exact one, and 0 leaves the default.
    format.setLineHeight(spacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
  } else if (spacing > 0) {
    format.setLineHeight(TwipsToPixels(spacing), QTextBlockFormat::MinimumHeight);
  } else if (spacing < 0) {
    format.setLineHeight(TwipsToPixels(-spacing), QTextBlockFormat::FixedHeight);
  }

  if (!paragraph.tabs.isEmpty()) {
    QList<QTextOption::Tab> tabs;
    for (const TabStop& stop : paragraph.tabs) tabs.append(TabOf(stop));
    format.setTabPositions(tabs);
  }
  return format;
}

// A paragraph marked in both forms (Word writes the older one for older readers) follows \ls,
// which keeps a list's identity across interruptions.
std::optional<QTextListFormat> DocumentBuilder::ListFormat(const ParagraphState& paragraph) const {
  if (paragraph.listOverride > 0) return lists_.Format(paragraph.listOverride, paragraph.listLevel);
  if (paragraph.legacyList.present) return LegacyListFormat(paragraph.legacyList);
  return std::nullopt;
}

void DocumentBuilder::JoinList(const ParagraphState& paragraph, const QTextListFormat& format) {
  const QTextBlock block = cursor_.block();
  if (paragraph.listOverride == 0) {
    // The older form has no list identity: a run of paragraphs with the same numbering is one list.
    if (previousWasLegacyList_ && legacyList_ && legacyListState_ == paragraph.legacyList) {
      legacyList_->add(block);
    } else {
      legacyList_ = cursor_.createList(format);
      legacyListState_ = paragraph.legacyList;
    }
    previousWasLegacyList_ = true;
    return;
  }
  previousWasLegacyList_ = false;
  // Each level of an override has a list of its own, kept for the whole run: after items 1 and 2
  // on level 0 and some on level 1, the next level 0 item continues that first list. Levels out of
  // range share the list of the nearest valid one.
  const std::pair key(paragraph.listOverride, std::clamp(paragraph.listLevel, 0, Limits::kMaxListLevel));
  const auto found = tableLists_.find(key);
  if (found != tableLists_.end() && found->second) {
    found->second->add(block);
  } else {
    tableLists_[key] = cursor_.createList(format);
  }
}

}  // namespace Rtf
