// Printing and the print preview of the document, refused for a Secured one. The pages are
// painted into memory only (viewers/preview/print_job.h).
#include <QPageSetupDialog>
#include <QPagedPaintDevice>
#include <QPrinter>
#include <QTextDocument>

#include "fileman/viewer_kind.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "viewers/preview/preview.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

// The page the editor prints on, as last set in the printer settings.
QPageLayout& EditorPageLayout() {
  static QPageLayout layout = CurrentPrinterLayout();
  return layout;
}

}  // namespace

bool TfmRichView::MayPrint() {
  if (MayPrintOrCopy(secured_)) return true;
  WideMessageDlg(Translation::Translate(N_("This document is Secured and cannot be printed!")), DialogType::Information,
                 DialogButton::OK, kNoHelpContext);
  return false;
}

void TfmRichView::PaintDocument(QPagedPaintDevice& device) {
  // A copy, so the layout for the page does not touch the document on the screen.
  std::unique_ptr<QTextDocument> copy(RichEdit->document()->clone());
  copy->print(&device);
}

void TfmRichView::miPrintClick() {
  if (!MayPrint()) return;
  TfmPreview preview;
  preview.SetRenderer([this](QPagedPaintDevice& device) { PaintDocument(device); }, EditorPageLayout());
  preview.PrintPages();
}

void TfmRichView::tbPrintPreviewClick() {
  if (!MayPrint()) return;
  TfmPreview preview(this);
  preview.setWindowFlag(Qt::Window);
  preview.SetRenderer([this](QPagedPaintDevice& device) { PaintDocument(device); }, EditorPageLayout());
  preview.exec();
}

void TfmRichView::tbPrintSetupClick() {
  QPrinter printer(QPrinter::HighResolution);
  printer.setPageLayout(EditorPageLayout());
  QPageSetupDialog dialog(&printer, this);
  if (dialog.exec() == QDialog::Accepted) EditorPageLayout() = printer.pageLayout();
}
