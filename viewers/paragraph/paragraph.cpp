/*
 * Edits a QTextBlockFormat in a modal dialog. Edit calls Fill to turn the format's pixels into
 * whole centimetres and points, runs the dialog, and on OK calls Apply to turn the fields back
 * into pixels on a copy of the format. Both directions truncate, so a value can come back slightly
 * smaller than it went in. Two fields do not make the full trip: the first-line indent is written
 * but not filled, and the line-spacing rule is shown but not written.
 */
#include "viewers/paragraph/paragraph.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cmath>

#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

// The document measures in pixels at 96 per inch.
constexpr double kPixelsPerInch = 96.0;
constexpr double kCmPerInch = 2.54;
constexpr double kPointsPerInch = 72.0;

// Truncation works toward zero: 100 pixels are 2.64 cm and show as 2.
int ToCm(double pixels) { return static_cast<int>(std::trunc(pixels / kPixelsPerInch * kCmPerInch)); }
// 2 cm are 75.59 pixels and become 75.
double FromCm(int cm) { return std::trunc(cm / kCmPerInch * kPixelsPerInch); }
// 17 pixels are 12.75 points and show as 12.
int ToPoints(double pixels) { return static_cast<int>(std::trunc(pixels / kPixelsPerInch * kPointsPerInch)); }
// 10 points are 13.33 pixels and become 13.
double FromPoints(int points) { return std::trunc(points / kPointsPerInch * kPixelsPerInch); }

QSpinBox* MakeSpin(const char* name, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  // A QSpinBox starts with the range 0 to 99, which would clamp negative indents and large values.
  // Half the int range leaves room for stepping without overflow.
  spin->setRange(INT_MIN / 2, INT_MAX / 2);  // no limits of its own
  return spin;
}

// The order must match the items of cbAlignment, because the combo box index is used directly as
// the index here.
constexpr Qt::Alignment kAlignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};

}  // namespace

int LineSpacingRule(const QTextBlockFormat& paragraph) {
  switch (paragraph.lineHeightType()) {
    // Proportional height is a percentage: 150 gives rule 1, 200 gives 2, 100 gives 0, and another
    // value such as 120 gives 5.
    case QTextBlockFormat::ProportionalHeight:
      if (qFuzzyCompare(paragraph.lineHeight(), 150.0)) return 1;
      if (qFuzzyCompare(paragraph.lineHeight(), 200.0)) return 2;
      return qFuzzyCompare(paragraph.lineHeight(), 100.0) ? 0 : 5;
    case QTextBlockFormat::MinimumHeight:
      return 3;
    case QTextBlockFormat::FixedHeight:
      return 4;
    // Single height, and Qt's line-distance type as well, count as single.
    default:
      return 0;
  }
}

TfmParagraph::TfmParagraph(QWidget* owner)
    : QDialog(owner),
      cbAlignment(new QComboBox(this)),
      cbLeftIndent(MakeSpin("cbLeftIndent", this)),
      cbRightIndent(MakeSpin("cbRightIndent", this)),
      cbFirstIndent(MakeSpin("cbFirstIndent", this)),
      cbSpaceBefore(MakeSpin("cbSpaceBefore", this)),
      cbSpaceAfter(MakeSpin("cbSpaceAfter", this)),
      cbSpaceRule(new QComboBox(this)),
      cbSpacing(MakeSpin("cbSpacing", this)) {
  setObjectName(QStringLiteral("fmParagraph"));
  setWindowTitle(QStringLiteral("Paragraph"));
  cbAlignment->setObjectName(QStringLiteral("cbAlignment"));
  cbAlignment->addItems(
      {QStringLiteral("Left"), QStringLiteral("Centered"), QStringLiteral("Right"), QStringLiteral("Justified")});
  cbSpaceRule->setObjectName(QStringLiteral("cbSpaceRule"));
  // The items stand in the order of LineSpacingRule's numbers, since Fill uses its result as the
  // index.
  cbSpaceRule->addItems({QStringLiteral("Single"), QStringLiteral("1.5 lines"), QStringLiteral("Double"),
                         QStringLiteral("At least"), QStringLiteral("Exactly"), QStringLiteral("Multiple")});

  auto* general = new QGroupBox(QStringLiteral("General"), this);
  auto* generalForm = new QFormLayout(general);
  generalForm->addRow(QStringLiteral("Alignment:"), cbAlignment);
  auto* indentation = new QGroupBox(QStringLiteral("Indentation"), this);
  auto* indentForm = new QFormLayout(indentation);
  indentForm->addRow(QStringLiteral("Left:"), cbLeftIndent);
  indentForm->addRow(QStringLiteral("Right:"), cbRightIndent);
  indentForm->addRow(QStringLiteral("First line by:"), cbFirstIndent);
  auto* spacing = new QGroupBox(QStringLiteral("Spacing"), this);
  auto* spacingForm = new QFormLayout(spacing);
  spacingForm->addRow(QStringLiteral("Before:"), cbSpaceBefore);
  spacingForm->addRow(QStringLiteral("After:"), cbSpaceAfter);
  spacingForm->addRow(QStringLiteral("Line spacing:"), cbSpaceRule);
  spacingForm->addRow(QStringLiteral("At:"), cbSpacing);

  auto* page = new QWidget(this);
  auto* pageLayout = new QVBoxLayout(page);
  pageLayout->addWidget(general);
  pageLayout->addWidget(indentation);
  pageLayout->addWidget(spacing);
  auto* pages = new QTabWidget(this);
  pages->addTab(page, QStringLiteral("Indents and Spacing"));

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setObjectName(QStringLiteral("btOK"));
  buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btCancel"));
  ConnectHandler(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  ConnectHandler(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pages);
  layout->addWidget(buttons);
  // The dialog keeps to the size its layout asks for and cannot be resized by the user.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TfmParagraph::Fill(const QTextBlockFormat& paragraph) {
  // The mask drops vertical flags, which would otherwise spoil the comparison with the table.
  const Qt::Alignment horizontal = paragraph.alignment() & Qt::AlignHorizontal_Mask;
  // An alignment that matches no entry, including none at all, shows as Left.
  int alignment = 0;
  for (int entry = 0; entry < 4; ++entry) {
    if (horizontal == kAlignments[entry]) alignment = entry;
  }
  cbAlignment->setCurrentIndex(alignment);
  cbLeftIndent->setValue(ToCm(paragraph.leftMargin()));
  cbRightIndent->setValue(ToCm(paragraph.rightMargin()));
  cbSpaceBefore->setValue(ToPoints(paragraph.topMargin()));
  cbSpaceAfter->setValue(ToPoints(paragraph.bottomMargin()));
  const int rule = LineSpacingRule(paragraph);
  cbSpaceRule->setCurrentIndex(rule);
  // Only "At least" and "Exactly" store a height in pixels. For the others lineHeight is a
  // percentage or has no use as a height, so the field shows 0.
  const bool inPixels = rule == 3 || rule == 4;
  cbSpacing->setValue(inPixels ? ToPoints(paragraph.lineHeight()) : 0);
}

QTextBlockFormat TfmParagraph::Apply(const QTextBlockFormat& paragraph) const {
  // Starting from a copy keeps the format's properties that the dialog has no field for.
  QTextBlockFormat result = paragraph;
  // A combo box without a selection has index -1; the clamp makes that Left and keeps the index
  // inside the table.
  result.setAlignment(kAlignments[std::clamp(cbAlignment->currentIndex(), 0, 3)]);
  result.setLeftMargin(FromCm(cbLeftIndent->value()));
  // Fill never sets this field, so the value applied is the one last entered, or 0 if there was
  // none, whatever indent the paragraph had.
  result.setTextIndent(FromCm(cbFirstIndent->value()));
  result.setRightMargin(FromCm(cbRightIndent->value()));
  result.setTopMargin(FromPoints(cbSpaceBefore->value()));
  result.setBottomMargin(FromPoints(cbSpaceAfter->value()));
  // The value is a height only for the rules that take one; the rule itself is kept.
  const int rule = LineSpacingRule(paragraph);
  // The rule comes from the paragraph, not from cbSpaceRule, so a choice made in that box has no
  // effect on the result.
  if (rule == 3 || rule == 4) {
    result.setLineHeight(FromPoints(cbSpacing->value()), paragraph.lineHeightType());
  }
  return result;
}

bool TfmParagraph::Edit(QTextBlockFormat& paragraph) {
  Fill(paragraph);
  // On Cancel the paragraph is left as it was. The fields keep their entries, but the next Fill
  // overwrites them, except for the first-line indent.
  if (exec() != QDialog::Accepted) return false;
  paragraph = Apply(paragraph);
  return true;
}

void TfmParagraph::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // The dialog is reused, so it is centred anew at each showing.
  CentreOnScreen(this);
}
