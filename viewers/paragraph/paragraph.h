#pragma once
// The paragraph dialog of the text editor: alignment, indents and spacing of the caret's
// paragraph. One dialog lives for the whole run and serves every editor; it is not a base form
// and shows its texts untranslated. Indents are whole centimetres, spacing whole points, each
// truncated toward zero on the way in and out.
//
// How the editor's paragraph maps onto a QTextBlockFormat: the lines after the first begin at
// leftMargin (Left), the first line at leftMargin + textIndent (First line by, relative to
// Left), rightMargin is Right, topMargin and bottomMargin are the spacing before and after.
#include <QDialog>
#include <QTextBlockFormat>

class QComboBox;
class QSpinBox;

class TfmParagraph : public QDialog {
  Q_OBJECT

 public:
  explicit TfmParagraph(QWidget* owner = nullptr);

  // Fills the fields from the paragraph; "First line by" keeps what was last entered.
  void Fill(const QTextBlockFormat& paragraph);
  // The paragraph with the fields applied; the line-spacing rule stays the paragraph's.
  QTextBlockFormat Apply(const QTextBlockFormat& paragraph) const;

  // Fills, shows modally and, on OK, returns the changed paragraph.
  bool Edit(QTextBlockFormat& paragraph);

  QComboBox* cbAlignment;
  QSpinBox* cbLeftIndent;
  QSpinBox* cbRightIndent;
  QSpinBox* cbFirstIndent;
  QSpinBox* cbSpaceBefore;
  QSpinBox* cbSpaceAfter;
  QComboBox* cbSpaceRule;
  QSpinBox* cbSpacing;

 protected:
  void showEvent(QShowEvent* event) override;
};

// The line-spacing rule of a paragraph as the dialog lists them: 0 single, 1 one and a half
// lines, 2 double, 3 at least, 4 exactly, 5 multiple.
int LineSpacingRule(const QTextBlockFormat& paragraph);
