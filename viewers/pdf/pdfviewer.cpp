/*
 * Shows a PDF one page at a time as a rendered image. OpenDocument wraps the stream in a device,
 * loads the document from it, renders the first page and then fills the page label and the
 * bookmark tree. From then on navigation changes Page and zooming changes Zoom, and both end in
 * RenderPage, which draws from these two fields and enables the navigation actions to match. Fits
 * work from the page's pixel size at 100 %, kept in PageWidth100 and PageHeight100. Printing
 * renders the chosen pages again at the output device's resolution, independently of Zoom.
 */
#include "viewers/pdf/pdfviewer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfBookmarkModel>
#include <QPdfDocument>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include "engine/efstream.h"
#include "platform/wide_exception.h"
#include "ui/action_list.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/help_request.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "viewers/image/viewer_images.h"
#include "viewers/image/zoom_image_view.h"
#include "viewers/pdf/password_query.h"
#include "viewers/pdf/pdf_zoom.h"
#include "viewers/preview/print_job.h"
#include "viewers/stream/ef_stream_device.h"

namespace {

// Bookmark items keep their target page under this role, counted from 1; 0 means the item has no
// target.
constexpr int kPageRole = Qt::UserRole;

QAction* NewAction(QObject* owner, const char* name, const char* caption) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// The hourglass for as long as the guard lives.
class TBusyCursor {
 public:
  TBusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~TBusyCursor() { QApplication::restoreOverrideCursor(); }
  // A copy would restore the cursor a second time and unbalance Qt's stack of override cursors.
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace

TfmPDFView::TfmPDFView(QWidget* owner)
    : TGTForm(owner),
      Document(new QPdfDocument(this)),
      Viewer(new TZoomImageView(this)),
      BookmarkPanel(new QWidget(this)),
      tvBookMarks(new QTreeWidget(BookmarkPanel)),
      Splitter(new QSplitter(this)),
      tbMainToolbar(new QToolBar(this)),
      tbNavToolbar(new QToolBar(this)),
      edPage(new QLineEdit(this)),
      ZoomPopup(new QMenu(this)) {
  setObjectName(QStringLiteral("fmPDFView"));
  setWindowTitle(N_("PDF Viewer"));
  // The actions come first: the toolbars and menus take these pointers, which hold no value before
  // this call.
  BuildActions();
  BuildToolbars();
  BuildLayout();
  BuildMenus();
  SaveMenu();
  // The document's own titles, never message ids.
  IgnoreTranslation(tvBookMarks);
  SetHelpContext(kPdfViewerHelpContext);
  TranslateComponent();
}

// device_ is a member and is destroyed before the base class deletes the child objects, Document
// among them, so the document has to be closed here.
TfmPDFView::~TfmPDFView() {
  // The document reads from the device until it is closed; the device goes after it.
  Document->close();
}

void TfmPDFView::BuildActions() {
  acPrinterSettings = NewAction(this, "acPrinterSettings", N_("Printer Settings"));
  acPrintPreview = NewAction(this, "acPrintPreview", N_("Print Preview"));
  acPrint = NewAction(this, "acPrint", N_("Print Document..."));
  acMainToolbar = NewAction(this, "acMainToolbar", N_("Main Toolbar"));
  acNavToolbar = NewAction(this, "acNavToolbar", N_("Navigation Toolbar"));
  acNextPage = NewAction(this, "acNextPage", N_("Next Page"));
  acPrevPage = NewAction(this, "acPrevPage", N_("Previous Page"));
  acFirstPage = NewAction(this, "acFirstPage", N_("First Page"));
  acLastPage = NewAction(this, "acLastPage", N_("Last Page"));
  acZoomIn = NewAction(this, "acZoomIn", N_("Zoom In"));
  acZoomOut = NewAction(this, "acZoomOut", N_("Zoom Out"));
  acActualSize = NewAction(this, "acActualSize", N_("Actual Size"));
  acFitPage = NewAction(this, "acFitPage", N_("Fit Page"));
  acFitWidth = NewAction(this, "acFitWidth", N_("Fit Width"));
  acFitHeight = NewAction(this, "acFitHeight", N_("Fit Height"));
  acFreeZoom = NewAction(this, "acFreeZoom", N_("Free Zoom"));
  acHelp = NewAction(this, "acHelp", N_("Help"));

  // The Right arrow turns the page; Fit Width is chosen from the menus.
  acNextPage->setShortcut(QKeySequence(Qt::Key_Right));
  acPrevPage->setShortcut(QKeySequence(Qt::Key_Left));
  acFirstPage->setShortcut(QKeySequence(Qt::Key_Home));
  acLastPage->setShortcut(QKeySequence(Qt::Key_End));
  acZoomIn->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
  acZoomOut->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
  acActualSize->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Slash));
  acFitPage->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
  acFitHeight->setShortcut(QKeySequence(Qt::Key_Down));

  // Checked before the handlers are connected below, so setting the initial state does not run
  // them.
  for (QAction* bar : {acMainToolbar, acNavToolbar}) {
    bar->setCheckable(true);
    bar->setChecked(true);
  }
  // An action group is exclusive by default: checking one mode unchecks the others, which is how
  // acZoomInExecute and acZoomOutExecute leave a fit by checking acFreeZoom.
  zoomModes_ = new QActionGroup(this);
  for (QAction* mode : {acActualSize, acFitPage, acFitWidth, acFitHeight, acFreeZoom}) {
    mode->setCheckable(true);
    zoomModes_->addAction(mode);
  }
  acActualSize->setChecked(true);
  acPrintPreview->setEnabled(false);
  // Without a document there is nowhere to go; RenderPage enables these according to Page and the
  // page count.
  for (QAction* page : {acNextPage, acPrevPage, acFirstPage, acLastPage}) page->setEnabled(false);

  auto* actions = new TActionList(this);
  for (QAction* action :
       {acPrinterSettings, acPrintPreview, acPrint, acMainToolbar, acNavToolbar, acNextPage, acPrevPage, acFirstPage,
        acLastPage, acZoomIn, acZoomOut, acActualSize, acFitPage, acFitWidth, acFitHeight, acFreeZoom, acHelp}) {
    // Adding the action to the form itself lets its shortcut work without depending on a menu or
    // toolbar that shows it.
    addAction(action);
    actions->Add(action);
  }
  SetActionList(actions);

  ConnectHandler(acPrinterSettings, &QAction::triggered, this, [this] { PrinterSettingsDialog(this); });
  ConnectHandler(acPrint, &QAction::triggered, this, &TfmPDFView::acPrintExecute);
  ConnectHandler(acMainToolbar, &QAction::toggled, this, [this](bool on) { tbMainToolbar->setVisible(on); });
  ConnectHandler(acNavToolbar, &QAction::toggled, this, [this](bool on) { tbNavToolbar->setVisible(on); });
  ConnectHandler(acFirstPage, &QAction::triggered, this, [this] { GoToPage(1); });
  ConnectHandler(acPrevPage, &QAction::triggered, this, [this] {
    if (Page > 1) GoToPage(Page - 1);
  });
  ConnectHandler(acNextPage, &QAction::triggered, this, [this] {
    if (Page < PageCount()) GoToPage(Page + 1);
  });
  // Before a document is loaded the count is 0, which GoToPage refuses.
  ConnectHandler(acLastPage, &QAction::triggered, this, [this] { GoToPage(PageCount()); });
  ConnectHandler(acZoomIn, &QAction::triggered, this, &TfmPDFView::acZoomInExecute);
  ConnectHandler(acZoomOut, &QAction::triggered, this, &TfmPDFView::acZoomOutExecute);
  ConnectHandler(acActualSize, &QAction::triggered, this, [this] { SetZoom(100); });
  // Connected to triggered, not toggled: choosing the fit that is already checked computes it
  // again, for instance after the window was resized, and a check set from code starts no fit.
  for (QAction* fit : {acFitPage, acFitWidth, acFitHeight})
    ConnectHandler(fit, &QAction::triggered, this, [this, fit] { ApplyFit(fit); });
  ConnectHandler(acHelp, &QAction::triggered, this, [this] { RequestHelp(HelpContext()); });
}

void TfmPDFView::BuildMenus() {
  auto* menu = new QMenuBar(this);
  menu->setObjectName(QStringLiteral("MainMenu"));
  QMenu* file = menu->addMenu(N_("&File"));
  for (QAction* action : {acPrinterSettings, acPrintPreview, acPrint}) file->addAction(action);
  QMenu* view = menu->addMenu(N_("&View"));
  for (QAction* action : {acMainToolbar, acNavToolbar}) view->addAction(action);
  view->addSeparator();
  for (QAction* action : {acFirstPage, acPrevPage, acNextPage, acLastPage}) view->addAction(action);
  QMenu* zoom = menu->addMenu(N_("&Zoom"));
  for (QAction* action : {acZoomIn, acZoomOut}) zoom->addAction(action);
  zoom->addSeparator();
  for (QAction* action : {acActualSize, acFitPage, acFitWidth, acFitHeight}) {
    zoom->addAction(action);
    // The popup shares the action objects with the Zoom menu, so both show the same checked mode.
    ZoomPopup->addAction(action);
  }
  QMenu* help = menu->addMenu(N_("&Help"));
  help->addAction(acHelp);
  SetMainMenu(menu);
}

void TfmPDFView::BuildToolbars() {
  const QList<QIcon> tools =
      ViewerToolIcons(QStringLiteral("ICON_PDFToolButtons_"), QStringLiteral("ICON_PDFInactiveToolButtons_"));
  const QList<QIcon> navigation = ViewerToolIcons(QStringLiteral("ICON_PDFNavButtons_"));
  // An icon list shorter than expected gives an empty icon instead of a read past its end.
  auto pick = [](const QList<QIcon>& icons, int index) { return index < icons.size() ? icons[index] : QIcon(); };
  acPrint->setIcon(pick(tools, 0));
  acZoomIn->setIcon(pick(tools, 1));
  acZoomOut->setIcon(pick(tools, 2));
  acFirstPage->setIcon(pick(navigation, 0));
  acPrevPage->setIcon(pick(navigation, 1));
  acNextPage->setIcon(pick(navigation, 2));
  acLastPage->setIcon(pick(navigation, 3));

  tbMainToolbar->setObjectName(QStringLiteral("tbMainToolbar"));
  tbMainToolbar->addAction(acPrint);
  tbMainToolbar->addSeparator();
  tbMainToolbar->addAction(acZoomIn);
  tbMainToolbar->addAction(acZoomOut);
  auto* zoomButton = new QToolButton(tbMainToolbar);
  zoomButton->setObjectName(QStringLiteral("tbZoomMenu"));
  zoomButton->setIcon(pick(tools, 3));
  zoomButton->setMenu(ZoomPopup);
  zoomButton->setPopupMode(QToolButton::InstantPopup);
  tbMainToolbar->addWidget(zoomButton);

  tbNavToolbar->setObjectName(QStringLiteral("tbNavToolbar"));
  edPage->setObjectName(QStringLiteral("edPage"));
  edPage->setToolTip(N_("Current Page"));
  edPage->setAlignment(Qt::AlignCenter);
  // Sized for four-digit page numbers plus a little padding; the equal maximum below fixes the
  // width, so the toolbar does not shift as the label changes.
  edPage->setMinimumWidth(edPage->fontMetrics().horizontalAdvance(QStringLiteral("0000 of 0000")) + 16);
  edPage->setMaximumWidth(edPage->minimumWidth());
  tbNavToolbar->addAction(acFirstPage);
  tbNavToolbar->addAction(acPrevPage);
  tbNavToolbar->addWidget(edPage);
  tbNavToolbar->addAction(acNextPage);
  tbNavToolbar->addAction(acLastPage);
  ConnectHandler(edPage, &QLineEdit::returnPressed, this, &TfmPDFView::edPageEnter);
}

void TfmPDFView::BuildLayout() {
  BookmarkPanel->setObjectName(QStringLiteral("BookmarkPanel"));
  tvBookMarks->setObjectName(QStringLiteral("tvBookMarks"));
  tvBookMarks->header()->hide();
  auto* panelLayout = new QVBoxLayout(BookmarkPanel);
  panelLayout->setContentsMargins(0, 0, 0, 0);
  panelLayout->addWidget(tvBookMarks);
  BookmarkPanel->resize(185, BookmarkPanel->height());
  Splitter->setObjectName(QStringLiteral("Splitter"));
  Splitter->addWidget(BookmarkPanel);
  Splitter->addWidget(Viewer);
  // Extra width goes to the page view, the splitter's second widget, while the bookmarks keep
  // theirs.
  Splitter->setStretchFactor(1, 1);
  Splitter->setSizes({185, 600});
  Viewer->setMinimumWidth(50);
  Viewer->setBackgroundRole(QPalette::Dark);  // the application workspace's colour

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tbMainToolbar);
  layout->addWidget(Splitter, 1);
  layout->addWidget(tbNavToolbar);
  // Clicking and activating are both handled, so the keyboard works too. Where one click raises
  // both signals, the second finds Page already changed and does nothing.
  ConnectHandler(tvBookMarks, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) {
    const int page = item->data(0, kPageRole).toInt();
    if (page != 0 && page != Page) GoToPage(page);
  });
  ConnectHandler(tvBookMarks, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
    const int page = item->data(0, kPageRole).toInt();
    if (page != 0 && page != Page) GoToPage(page);
  });
}

void TfmPDFView::Retranslate() {
  TGTForm::Retranslate();
  // The label is composed from a translated pattern and two numbers, so it has to be built again
  // in the new language.
  if (PageCount() > 0) UpdatePageLabel();
}

int TfmPDFView::PageCount() const { return Document->pageCount(); }

QString TfmPDFView::OpenDocument(std::unique_ptr<EFS::TEFStream> stream, bool secured) {
  TBusyCursor busy;
  Secured = secured;
  // The device must stay alive as long as the document is open, because pages are read through it
  // when they are rendered, not only while loading.
  device_ = std::make_unique<TEFStreamDevice>(std::move(stream));
  const QString failure = LoadDocument();
  if (!failure.isEmpty()) return failure;
  // A document can load and still fail on its first page. The device's own error is preferred,
  // since it tells a failed read from a damaged document.
  if (!RenderPage()) {
    if (device_->Failed()) return device_->LastError();
    return Translation::Translate("Unable to Open the document!");
  }
  UpdatePageLabel();
  AddOutlines();
  const bool hasOutline = tvBookMarks->topLevelItemCount() > 0;
  // Without an outline the panel is hidden and the page view takes the whole width.
  BookmarkPanel->setVisible(hasOutline);
  if (hasOutline) tvBookMarks->setMinimumWidth(50);
  return QString();
}

// Works from the document's status right after each load, so it relies on the load having finished
// when the call returns. A failed device is checked before the document's error, because a read
// failure would otherwise be reported as a fault of the document or the password. A wrong password
// is not asked for again: the error text goes back through OpenDocument to its caller.
QString TfmPDFView::LoadDocument() {
  Document->load(device_.get());
  if (Document->status() == QPdfDocument::Status::Ready) return QString();
  if (device_->Failed()) return device_->LastError();
  if (Document->error() != QPdfDocument::Error::IncorrectPassword)
    return Translation::Translate("Unable to Open the document!");

  // One attempt at the open password.
  QString password;
  if (!PasswordQuery(Translation::Translate("Enter Password"),
                     Translation::Translate("This document is protected. Please enter the Open Password:"), password))
    return Translation::Translate("You have to first enter a valid Password to Open this document!");
  // The password has to be set before the second load, which is the one that uses it.
  Document->setPassword(password);
  // The first load has moved the read position, so the second one starts again from the beginning.
  device_->seek(0);
  Document->load(device_.get());
  if (Document->status() == QPdfDocument::Status::Ready) return QString();
  if (device_->Failed()) return device_->LastError();
  if (Document->error() == QPdfDocument::Error::IncorrectPassword)
    return Translation::Translate("The Password you've entered is invalid!");
  return Translation::Translate("Couldn't decrypt the document!");
}

// Returns false without touching the view when there is no such page, which includes the state
// before loading, when the count is 0 and Page is 1.
bool TfmPDFView::RenderPage() {
  if (Page < 1 || Page > PageCount()) return false;
  const int resolution = PdfZoomResolution(Zoom);
  // Page counts from 1 and the document from 0. A page of 595 by 842 points at 150 % has a
  // resolution of 144 and becomes 1190 by 1684 pixels.
  const QSize pixels = PdfPagePixels(Document->pagePointSize(Page - 1), resolution);
  QImage image = Document->render(Page - 1, pixels);
  if (image.isNull()) return false;
  Viewer->SetImage(image);
  // The zoom is already in the image's pixel size, so the view shows it one to one; another factor
  // would apply the zoom twice.
  Viewer->SetScale(1.0);
  // Kept as the base for ApplyFit, which needs the size at 100 % whatever the current zoom is.
  if (Zoom == 100) {
    PageWidth100 = image.width();
    PageHeight100 = image.height();
  }
  const int count = PageCount();
  acFirstPage->setEnabled(Page != 1);
  acPrevPage->setEnabled(Page != 1);
  acLastPage->setEnabled(Page != count);
  // With a single page both directions stay disabled.
  acNextPage->setEnabled(count >= 2 && Page != count);
  return true;
}

// The markers are numbered, so a translation may put the page and the count in either order.
void TfmPDFView::UpdatePageLabel() { edPage->setText(Translation::Translate("%1 of %2").arg(Page).arg(PageCount())); }

// Ignores a page outside the document, so callers such as the bookmark handlers need not check the
// upper limit. The zoom stays as it is.
void TfmPDFView::GoToPage(int page) {
  if (page < 1 || page > PageCount()) return;
  Page = page;
  RenderPage();
  UpdatePageLabel();
}

void TfmPDFView::edPageEnter() {
  bool number = false;
  const int page = edPage->text().trimmed().toInt(&number);
  // Only a plain number within the document is accepted, apart from spaces around it. After the
  // message the label is rebuilt from Page, which has not changed.
  if (!number || page < 1 || page > PageCount()) {
    WideMessageDlg(Translation::Translate("Please enter a valid Page Number!"), DialogType::Information,
                   DialogButton::OK, 0);
    UpdatePageLabel();
    return;
  }
  Page = page;
  RenderPage();
  UpdatePageLabel();
}

// Leaves ZoomIndex and the checked mode alone; those belong to the callers.
void TfmPDFView::SetZoom(int zoom) {
  Zoom = zoom;
  RenderPage();
}

void TfmPDFView::acZoomInExecute() {
  // Coming from another mode, the zoom may lie between the table's steps, such as 61 after a fit,
  // so the old index no longer describes it. The step is then looked up with kPdfZoomNone and the
  // current percentage.
  if (!acFreeZoom->isChecked()) {
    ZoomIndex = kPdfZoomNone;
    acFreeZoom->setChecked(true);
  }
  ZoomIndex = PdfZoomInIndex(ZoomIndex, Zoom);
  // The index is used unchecked, so the step functions must return a valid table position, 0 to 5,
  // even when they are given kPdfZoomNone.
  const int zoom = kPdfZoomTable[static_cast<size_t>(ZoomIndex)];
  if (zoom != Zoom) SetZoom(zoom);
}

void TfmPDFView::acZoomOutExecute() {
  if (!acFreeZoom->isChecked()) {
    ZoomIndex = kPdfZoomNone;
    acFreeZoom->setChecked(true);
  }
  ZoomIndex = PdfZoomOutIndex(ZoomIndex, Zoom);
  const int zoom = kPdfZoomTable[static_cast<size_t>(ZoomIndex)];
  // When the step leaves the percentage as it was, the page is not rendered again.
  if (zoom != Zoom) SetZoom(zoom);
}

void TfmPDFView::ApplyFit(QAction* fit) {
  if (!fit->isChecked()) return;
  if (PageWidth100 <= 0 || PageHeight100 <= 0) {
    // No page at 100 % yet: measure it once.
    const QSize pixels = PdfPagePixels(Document->pagePointSize(Page - 1), PdfZoomResolution(100));
    PageWidth100 = pixels.width();
    PageHeight100 = pixels.height();
  }
  // An area of 800 by 600 and a page of 793 by 1123 pixels at 100 % give 100 by width and 53 by
  // height; Fit Page takes the smaller, 53, so that both sides fit.
  const QSize area = Viewer->VisibleArea();
  const int byWidth = PdfFitZoom(area.width(), PageWidth100);
  const int byHeight = PdfFitZoom(area.height(), PageHeight100);
  if (fit == acFitWidth)
    SetZoom(byWidth);
  else if (fit == acFitHeight)
    SetZoom(byHeight);
  else
    SetZoom(qMin(byWidth, byHeight));
}

void TfmPDFView::AddOutlines() {
  tvBookMarks->clear();
  // The model lives only during this call, so the tree items take copies of the title and the
  // page.
  QPdfBookmarkModel model;
  model.setDocument(Document);
  const int titleRole = static_cast<int>(QPdfBookmarkModel::Role::Title);
  const int pageRole = static_cast<int>(QPdfBookmarkModel::Role::Page);
  // Visits each entry before its children, so the tree keeps the document's order. It is a
  // std::function because the lambda has to call itself by name.
  std::function<void(const QModelIndex&, QTreeWidgetItem*)> walk = [&](const QModelIndex& parent,
                                                                       QTreeWidgetItem* node) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
      const QModelIndex index = model.index(row, 0, parent);
      auto* item = node ? new QTreeWidgetItem(node) : new QTreeWidgetItem(tvBookMarks);
      item->setText(0, index.data(titleRole).toString());
      // The model counts pages from 0 and gives -1 for an item that points nowhere.
      const int page = index.data(pageRole).toInt();
      // The model's page 0 is stored as 1 and its -1 as 0, which the click handlers skip.
      item->setData(0, kPageRole, page >= 0 ? page + 1 : 0);
      walk(index, item);
    }
  };
  walk(QModelIndex(), nullptr);
  tvBookMarks->expandAll();
}

void TfmPDFView::acPrintExecute() {
  if (Secured) {
    WideMessageDlg(Translation::Translate("This document is Secured and cannot be printed!"), DialogType::Information,
                   DialogButton::OK, 0);
    return;
  }
  // The lower limit of 1 keeps the dialog's page range valid even for an empty document.
  const std::optional<TPrintChoice> choice = AskPrintChoice(this, std::max(1, PageCount()));
  if (!choice) return;
  // Only the chosen pages are rendered, so the job holds them as pages 1 to n.
  const int first = choice->fromPage;
  const int last = std::min(choice->toPage, PageCount());
  const QByteArray pdf = RenderPagesToPdf(
      [this, first, last](QPagedPaintDevice& device) {
        QPainter painter(&device);
        for (int page = first; page <= last; ++page) {
          // The device starts with its first page open, so a new page is begun only between pages;
          // otherwise the output would start with a blank one.
          if (page > first) device.newPage();
          const QRect area = painter.viewport();
          QSize pixels = PdfPagePixels(Document->pagePointSize(page - 1), painter.device()->logicalDpiX());
          // Shrinks a page that is too large and never enlarges one. A page of 1200 by 1000 in an
          // area of 600 by 800 becomes 600 by 500, while one of 500 by 700 keeps its size.
          pixels.scale(pixels.boundedTo(area.size()), Qt::KeepAspectRatio);
          const QImage image = Document->render(page - 1, pixels);
          // Centred across the paper and aligned to its top edge.
          painter.drawImage(QPoint(area.x() + (area.width() - image.width()) / 2, area.y()), image);
        }
      },
      CurrentPrinterLayout());
  TPrintChoice job = *choice;
  job.title = windowTitle();
  // Pages 3 to 5 of the document are pages 1 to 3 of the rendered PDF, so the original range would
  // point past its end.
  job.fromPage = 1;
  job.toPage = std::max(1, last - first + 1);
  try {
    SendToPrinter(pdf, job);
  } catch (const EWideException&) {
    WideMessageDlg(Translation::Translate("Failed to Print the document!"), DialogType::Error, DialogButton::OK, 0);
  }
}
