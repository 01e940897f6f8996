// Fonts, styles and paragraph formats of the rich text.
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextList>
#include <algorithm>
#include <memory>

#include "viewers/paragraph/paragraph.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

// Ten points in the document's pixels (96 per inch).
constexpr double kIndentStep = 10.0 * 96.0 / 72.0;
// Goes into the size box in place of an entry that is not a positive whole number.
constexpr int kFallbackFontSize = 8;

// Returns a reference to the static pointer, so SetParagraphDialog can assign through it and
// Paragraph1Click reads the same slot. The pointer starts as null and does not own the dialog:
// whoever sets it must set null again before destroying the dialog.
TfmParagraph*& SharedParagraphDialog() {
  static TfmParagraph* dialog = nullptr;
  return dialog;
}

// Asking for the style the list already has takes the paragraph out of it, another style restyles
// the whole list, and without a list a new one is created.
void ToggleList(QTextCursor cursor, QTextListFormat::Style style) {
  QTextList* list = cursor.currentList();
  if (list && list->format().style() == style) {
    // Back to a plain paragraph at the indent it had before the list.
    QTextBlockFormat block = cursor.blockFormat();
    list->remove(cursor.block());
    // The format was read before the removal and still carries the list's object index; written
    // back unchanged, it would put the paragraph into the list again.
    block.setObjectIndex(-1);
    block.setIndent(0);
    cursor.setBlockFormat(block);
    return;
  }
  QTextListFormat format;
  format.setStyle(style);
  if (list) {
    list->setFormat(format);
  } else {
    cursor.createList(format);
  }
}

}  // namespace

void TfmRichView::SetParagraphDialog(TfmParagraph* dialog) { SharedParagraphDialog() = dialog; }

QTextCharFormat TfmRichView::CurrentAttributes() {
  QTextCursor cursor = RichEdit->textCursor();
  // The cursor is a copy, so selecting the word leaves the selection on the screen alone. Where
  // there is no word, the format for newly typed text is used.
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  return cursor.hasSelection() ? cursor.charFormat() : RichEdit->currentCharFormat();
}

void TfmRichView::MergeAttributes(const QTextCharFormat& format) {
  QTextCursor cursor = RichEdit->textCursor();
  if (!cursor.hasSelection()) cursor.select(QTextCursor::WordUnderCursor);
  // Merging changes only the properties set in the format, so making a word bold keeps its font
  // and size. The second call gives text typed next the same properties.
  cursor.mergeCharFormat(format);
  RichEdit->mergeCurrentCharFormat(format);
}

void TfmRichView::tbBoldClick() {
  QTextCharFormat format;
  const bool on = CurrentAttributes().fontWeight() < QFont::Bold;
  format.setFontWeight(on ? QFont::Bold : QFont::Normal);
  MergeAttributes(format);
  acBold->setChecked(on);
}

void TfmRichView::tbItalicClick() {
  QTextCharFormat format;
  const bool on = !CurrentAttributes().fontItalic();
  format.setFontItalic(on);
  MergeAttributes(format);
  acItalic->setChecked(on);
}

void TfmRichView::tbUnderlineClick() {
  QTextCharFormat format;
  const bool on = !CurrentAttributes().fontUnderline();
  format.setFontUnderline(on);
  MergeAttributes(format);
  acUnderline->setChecked(on);
}

void TfmRichView::SetAlignment(Qt::Alignment alignment) { RichEdit->setAlignment(alignment); }

void TfmRichView::tbNumbersClick() { ToggleList(RichEdit->textCursor(), QTextListFormat::ListDecimal); }

void TfmRichView::tbBulletsClick() { ToggleList(RichEdit->textCursor(), QTextListFormat::ListDisc); }

void TfmRichView::tbIncLIndentClick() {
  QTextCursor cursor = RichEdit->textCursor();
  QTextBlockFormat block = cursor.blockFormat();
  block.setLeftMargin(block.leftMargin() + kIndentStep);
  cursor.setBlockFormat(block);
}

void TfmRichView::tbDecLIndentClick() {
  QTextCursor cursor = RichEdit->textCursor();
  QTextBlockFormat block = cursor.blockFormat();
  // The first line begins at the left margin plus the text indent.
  if (block.leftMargin() + block.textIndent() <= 0) return;
  // A step is about 13.33 pixels, so a margin of 20 goes to 6.67 and then to 0, never below.
  block.setLeftMargin(std::max(0.0, block.leftMargin() - kIndentStep));
  cursor.setBlockFormat(block);
}

void TfmRichView::cbFontPickerChange() {
  // RichEditSelectionChange sets this flag while it fills the boxes, so merely showing a format
  // does not write it back into the text.
  if (updating_) return;
  QTextCharFormat format;
  format.setFontFamilies({cbFontPicker->currentFont().family()});
  MergeAttributes(format);
}

void TfmRichView::cbFontSizeChange() {
  if (updating_) return;
  bool number = false;
  const int size = cbFontSize->currentText().toInt(&number);
  // Entries such as "abc", "12.5" or "0" end here.
  if (!number || size <= 0) {
    cbFontSize->setCurrentText(QString::number(kFallbackFontSize));
    return;
  }
  QTextCharFormat format;
  format.setFontPointSize(size);
  MergeAttributes(format);
}

void TfmRichView::miFormatFontClick() {
  bool accepted = false;
  const QFont font = QFontDialog::getFont(&accepted, CurrentAttributes().font(), this);
  if (!accepted) return;
  QTextCharFormat format;
  // With all properties set, the merge also overrides what the chosen font leaves at its default:
  // picking a regular weight removes bold.
  format.setFont(font, QTextCharFormat::FontPropertiesAll);
  MergeAttributes(format);
}

void TfmRichView::Paragraph1Click() {
  TfmParagraph* dialog = SharedParagraphDialog();
  std::unique_ptr<TfmParagraph> own;
  if (!dialog) {
    // Without a shared dialog a temporary one is made, which lives until this method returns.
    own = std::make_unique<TfmParagraph>(this);
    dialog = own.get();
  }
  QTextCursor cursor = RichEdit->textCursor();
  QTextBlockFormat block = cursor.blockFormat();
  if (dialog->Edit(block)) cursor.setBlockFormat(block);
}

void TfmRichView::RichEditSelectionChange() {
  updating_ = true;
  RefreshCopyCut();
  const QTextCharFormat attributes = CurrentAttributes();
  const QStringList families = attributes.fontFamilies().toStringList();
  if (!families.isEmpty()) cbFontPicker->setCurrentFont(QFont(families.first()));
  // The size is 0 when the text sets none in points, and the box then keeps its value. Fractions
  // are cut off: 10.5 shows as 10.
  if (attributes.fontPointSize() > 0) cbFontSize->setCurrentText(QString::number(int(attributes.fontPointSize())));
  acBold->setChecked(attributes.fontWeight() >= QFont::Bold);
  acItalic->setChecked(attributes.fontItalic());
  acUnderline->setChecked(attributes.fontUnderline());
  updating_ = false;
}
