#pragma once
// TfmPDFView: a PDF document of the safe in a tab of the main window. The document is read
// straight from the safe through the viewer's own stream; each page is rendered into memory at
// a resolution that follows the zoom, and the outline is shown as a bookmark tree. An encrypted
// document asks once for its open password. The form lends its menu bar to the main window
// (SaveMenu/DetachMenu) and suspends its shortcuts while its tab is hidden.
#include <QString>
#include <memory>

#include "ui/gt_form.h"

namespace EFS {
class TEFStream;
}
class QAction;
class QActionGroup;
class QLineEdit;
class QMenu;
class QPdfDocument;
class QSplitter;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;
class TEFStreamDevice;
class TZoomImageView;

class TfmPDFView : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmPDFView(QWidget* owner = nullptr);
  ~TfmPDFView() override;

  // Takes over the stream and opens the document: an empty string when it is shown, else the
  // error text for the caller, which drops the tab (the stream is released with the viewer).
  QString OpenDocument(std::unique_ptr<EFS::TEFStream> stream, bool secured);
  void Retranslate() override;

  // Renders the current page at the current zoom; false when it could not be rendered.
  bool RenderPage();
  void UpdatePageLabel();
  int PageCount() const;

  void acZoomInExecute();
  void acZoomOutExecute();
  void acPrintExecute();
  void edPageEnter();

  QPdfDocument* Document;
  int Page = 1;
  int Zoom = 100;
  bool Secured = false;
  int ZoomIndex = 2;
  int PageWidth100 = 0;
  int PageHeight100 = 0;

  TZoomImageView* Viewer;
  QWidget* BookmarkPanel;
  QTreeWidget* tvBookMarks;
  QSplitter* Splitter;
  QToolBar* tbMainToolbar;
  QToolBar* tbNavToolbar;
  QLineEdit* edPage;
  QMenu* ZoomPopup;

  QAction* acPrinterSettings;
  QAction* acPrintPreview;
  QAction* acPrint;
  QAction* acMainToolbar;
  QAction* acNavToolbar;
  QAction* acNextPage;
  QAction* acPrevPage;
  QAction* acFirstPage;
  QAction* acLastPage;
  QAction* acZoomIn;
  QAction* acZoomOut;
  QAction* acActualSize;
  QAction* acFitPage;
  QAction* acFitWidth;
  QAction* acFitHeight;
  QAction* acFreeZoom;
  QAction* acHelp;

 private:
  // Loads the document, asking for the password when it needs one; the error text or empty.
  QString LoadDocument();
  void AddOutlines();
  void GoToPage(int page);
  void SetZoom(int zoom);
  void ApplyFit(QAction* fit);

  void BuildActions();
  void BuildMenus();
  void BuildToolbars();
  void BuildLayout();

  std::unique_ptr<TEFStreamDevice> device_;
  QActionGroup* zoomModes_;
};
