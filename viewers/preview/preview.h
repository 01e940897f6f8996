#pragma once
// The print preview window of the text editor and the image viewer. The viewer that opens it
// gives it its pages (SetRenderer paints them into memory against the current printer's page),
// then shows it modally or prints from it without showing it. The window never writes a page
// to a disk: its Print button goes through the same memory-only printing as the viewers.
// Callers refuse Secured documents before they make one.
#include <QPageLayout>

#include "ui/gt_form.h"
#include "viewers/preview/preview_pages.h"
#include "viewers/preview/print_job.h"

class QComboBox;
class QSpinBox;
class QToolBar;
class QToolButton;

// What the printer's own copy count is after a print from the window: the window's Print button
// leaves it as the dialog set it; the viewers' Print commands set it back to 1, the copies
// having been printed.
enum class TCopyCount { AsChosen, BackToOne };

class TfmPreview : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmPreview(QWidget* owner = nullptr);

  // Paints the pages anew through the renderer, against the current printer's page.
  void SetRenderer(const TPageRenderer& renderer);
  // The same against the given page.
  void SetRenderer(const TPageRenderer& renderer, const QPageLayout& layout);

  // The name the print jobs get in the queue (none unless set).
  void SetJobTitle(const QString& title) { jobTitle_ = title; }

  // Prints the pages with the print dialog's choices; false when the user cancelled.
  bool PrintPages(TCopyCount after = TCopyCount::AsChosen);

  TPreviewPages* Preview;
  QToolBar* ToolBar;
  QToolButton* tbPrint;
  QToolButton* tbSingle;
  QToolButton* tbMultiple;
  QComboBox* cbScale;
  QSpinBox* seRows;
  QSpinBox* seCols;
  QToolButton* tbFitWidth;

 private:
  void cbScaleChange();
  void tbSingleClick();
  void tbMultipleClick();
  void tbFitWidthClick();
  void Press(QToolButton* pressed);

  QString jobTitle_;
};
