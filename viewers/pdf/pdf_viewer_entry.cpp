/*
 * Opens PDF files as tabs: the form loads its document before it is handed over, and an error text
 * becomes an exception, so the unfinished form is destroyed as the exception leaves.
 */
#include "viewers/pdf/pdf_viewer_entry.h"

#include "fileman/viewer_kind.h"
#include "platform/wide_exception.h"
#include "viewers/pdf/pdfviewer.h"
#include "viewers/tabs/viewer_registry.h"

void RegisterPdfViewer(TViewerRegistry& registry) {
  TViewerEntry entry;
  entry.placement = TViewerPlacement::Tab;
  entry.open = [](const TViewerOpenRequest& request, QWidget* owner) -> std::unique_ptr<TGTForm> {
    auto viewer = std::make_unique<TfmPDFView>(owner);
    const QString error = viewer->OpenDocument(OpenViewerStream(request), IsSecured(request.row));
    if (!error.isEmpty()) throw EWideException(error.toStdU16String());
    return viewer;
  };
  registry.Register(stPDF, std::move(entry));
}
