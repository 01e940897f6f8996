// The paragraph dialog: centimetres and points truncated both ways, the first line relative to
// the following ones, and Cancel changing nothing.
#include "viewers/paragraph/paragraph.h"

#include <QComboBox>
#include <QSpinBox>

#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"

namespace {

class ParagraphTest : public WindowTest {};

// Pixels per inch. One inch is also 2.54 cm and 72 points, which gives every expected number
// below.
constexpr double kInch = 96.0;

TEST_F(ParagraphTest, LinesAtOneInchShowTwoCentimetresAndOkMovesThemThere) {
  TfmParagraph dialog;
  QTextBlockFormat paragraph;
  paragraph.setLeftMargin(kInch);
  paragraph.setRightMargin(2 * kInch);
  paragraph.setTopMargin(kInch / 6);      // 12 points
  paragraph.setBottomMargin(kInch / 12);  // 6 points
  paragraph.setAlignment(Qt::AlignRight);
  dialog.Fill(paragraph);
  // 96 pixels are 2.54 cm and show as 2; the right margin's 192 pixels are 5.08 cm and show as 5.
  EXPECT_EQ(dialog.cbLeftIndent->value(), 2);
  EXPECT_EQ(dialog.cbRightIndent->value(), 5);
  EXPECT_EQ(dialog.cbSpaceBefore->value(), 12);
  EXPECT_EQ(dialog.cbSpaceAfter->value(), 6);
  EXPECT_EQ(dialog.cbAlignment->currentText(), QStringLiteral("Right"));
  EXPECT_EQ(dialog.cbFirstIndent->value(), 0);

  const QTextBlockFormat applied = dialog.Apply(paragraph);
  // 2 / 2.54 * 96 is 75.59, cut to 75. The margin therefore shrinks from 96 although no field was
  // edited, because Apply works from the whole centimetres shown.
  EXPECT_EQ(applied.leftMargin(), 75.0);  // 2 cm, truncated to whole pixels
  EXPECT_EQ(applied.textIndent(), 0.0);
  // The mask leaves out vertical alignment flags, which are not under test.
  EXPECT_EQ(applied.alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST_F(ParagraphTest, NegativeFirstLineHangsLeftOfTheOthers) {
  TfmParagraph dialog;
  QTextBlockFormat paragraph;
  dialog.Fill(paragraph);
  dialog.cbLeftIndent->setValue(3);
  dialog.cbFirstIndent->setValue(-1);
  const QTextBlockFormat applied = dialog.Apply(paragraph);
  EXPECT_GT(applied.leftMargin(), 0);
  // The text indent is an offset from the left margin, so a hanging first line needs a negative
  // value, not a smaller margin.
  EXPECT_LT(applied.textIndent(), 0);
  EXPECT_LT(applied.leftMargin() + applied.textIndent(), applied.leftMargin());
  // The last entry is kept for the next paragraph.
  dialog.Fill(QTextBlockFormat());
  EXPECT_EQ(dialog.cbFirstIndent->value(), -1);
}

TEST_F(ParagraphTest, LineSpacingRuleIsShownAndKept) {
  TfmParagraph dialog;
  QTextBlockFormat paragraph;
  // A quarter inch is 24 pixels, or 18 points.
  paragraph.setLineHeight(kInch / 4, QTextBlockFormat::FixedHeight);  // 18 points
  dialog.Fill(paragraph);
  EXPECT_EQ(dialog.cbSpaceRule->currentText(), QStringLiteral("Exactly"));
  EXPECT_EQ(dialog.cbSpacing->value(), 18);
  dialog.cbSpacing->setValue(36);
  // Index 0 must give a fixed height too, as the applied type shows. The 36 points entered become
  // 36 / 72 * 96 = 48 pixels.
  dialog.cbSpaceRule->setCurrentIndex(0);
  const QTextBlockFormat applied = dialog.Apply(paragraph);
  EXPECT_EQ(applied.lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_EQ(applied.lineHeight(), 48.0);
}

TEST_F(ParagraphTest, CancelLeavesTheParagraphAlone) {
  TfmParagraph dialog;
  QTextBlockFormat paragraph;
  paragraph.setLeftMargin(kInch);
  // The handler is registered before Edit(), which does not return until the dialog is closed. It
  // changes a field first, so that Cancel has something to discard.
  WhenModalShown<TfmParagraph>([](TfmParagraph& shown) {
    shown.cbLeftIndent->setValue(9);
    shown.reject();
  });
  EXPECT_FALSE(dialog.Edit(paragraph));
  EXPECT_EQ(paragraph.leftMargin(), kInch);
}

}  // namespace
