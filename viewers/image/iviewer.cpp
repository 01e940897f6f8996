/*
 * Shows one picture of a list at a time, with zoom modes, stepping, printing and a status bar.
 * OpenImages stores the list and Step moves through it; both use ShowImage, which reads and
 * decodes a record and changes the view only once that has worked. ApplyZoomMode turns the checked
 * zoom action into a scale, and runs again after a new picture, a resize or a zoom step. Items,
 * Index, Secured and ZoomIndex carry the state between these calls. The constructor must run
 * BuildActions before the toolbar and the menus, which use its actions.
 */
#include "viewers/image/iviewer.h"

#include <QAction>
#include <QActionGroup>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

#include "engine/efexception.h"
#include "engine/efstream.h"
#include "engine/path.h"
#include "fileman/display_text.h"
#include "fileman/fileman.h"
#include "fileman/ui/elided_label.h"
#include "platform/wide_exception.h"
#include "ui/action_list.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/help_request.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "viewers/image/image_decoder.h"
#include "viewers/image/image_zoom.h"
#include "viewers/image/picture_print.h"
#include "viewers/image/viewer_images.h"
#include "viewers/image/zoom_image_view.h"
#include "viewers/preview/preview.h"
#include "viewers/stream/ef_stream_device.h"

namespace {

QAction* NewAction(QObject* owner, const char* name, const char* caption) {
  auto* action = new QAction(caption, owner);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

}  // namespace

// The action pointers have no value until BuildActions has run, so nothing may read them earlier.
// The closing UpdateNavigation sees an empty list and gives 0/0 with both step actions disabled.
TfmIView::TfmIView(QWidget* owner)
    : TGTForm(owner),
      Viewer(new TZoomImageView(this)),
      tbMainToolbar(new QToolBar(this)),
      Status(new QStatusBar(this)),
      ZoomPopup(new QMenu(this)) {
  setObjectName(QStringLiteral("fmIView"));
  setWindowTitle(N_("Image viewer"));
  Viewer->setMinimumSize(418, 383);
  Viewer->SetWheelZooms(true);
  tbMainToolbar->setObjectName(QStringLiteral("tbMainToolbar"));
  Status->setObjectName(QStringLiteral("Status"));
  Status->setSizeGripEnabled(false);
  const int widths[5] = {50, 50, 70, 100, 50};
  for (int panel = 0; panel < 5; ++panel) {
    // The fifth panel is also kept in NamePanel, so both pointers name one widget. It alone gets
    // stretch 1 and takes the spare width.
    StatusPanels[panel] = panel == 4 ? (NamePanel = new TElidedLabel(Status)) : new QLabel(Status);
    StatusPanels[panel]->setObjectName(QStringLiteral("StatusPanel%1").arg(panel));
    StatusPanels[panel]->setMinimumWidth(widths[panel]);
    Status->addWidget(StatusPanels[panel], panel == 4 ? 1 : 0);
  }

  BuildActions();
  BuildToolbar();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(tbMainToolbar);
  layout->addWidget(Viewer, 1);
  layout->addWidget(Status);
  BuildMenus();
  SaveMenu();

  // Fit modes depend on the size of the view, so a resize computes the scale again; free zoom
  // keeps its scale.
  ConnectHandler(Viewer, &TZoomImageView::Resized, this, &TfmIView::ApplyZoomMode);
  ConnectHandler(Viewer, &TZoomImageView::WheelZoom, this, [this](bool in) {
    if (in)
      acZoomInExecute();
    else
      acZoomOutExecute();
  });
  // File names and numbers, never message ids.
  for (QLabel* panel : StatusPanels) IgnoreTranslation(panel);
  SetHelpContext(kImageViewerHelpContext);
  TranslateComponent();
  UpdateNavigation();
}

void TfmIView::BuildActions() {
  acPrinterSettings = NewAction(this, "acPrinterSettings", N_("Printer Settings..."));
  acPrintPreview = NewAction(this, "acPrintPreview", N_("Print Preview"));
  acPrint = NewAction(this, "acPrint", N_("Print Image..."));
  acMainToolbar = NewAction(this, "acMainToolbar", N_("Main Toolbar"));
  acStatusbar = NewAction(this, "acStatusbar", N_("Status Bar"));
  acNextImage = NewAction(this, "acNextImage", N_("Next Image"));
  acPrevImage = NewAction(this, "acPrevImage", N_("Previous Image"));
  acZoomIn = NewAction(this, "acZoomIn", N_("Zoom In"));
  acZoomOut = NewAction(this, "acZoomOut", N_("Zoom Out"));
  acActualSize = NewAction(this, "acActualSize", N_("Actual Size"));
  acFitImage = NewAction(this, "acFitImage", N_("Fit Image"));
  acFitWidth = NewAction(this, "acFitWidth", N_("Fit Width"));
  acFitHeight = NewAction(this, "acFitHeight", N_("Fit Height"));
  acFreeZoom = NewAction(this, "acFreeZoom", N_("Free Zoom"));
  acZoomTo = NewAction(this, "acZoomTo", N_("Zoom To..."));
  acHelp = NewAction(this, "acHelp", N_("Help"));

  acPrint->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
  acNextImage->setShortcut(QKeySequence(Qt::Key_PageDown));
  acPrevImage->setShortcut(QKeySequence(Qt::Key_PageUp));
  acZoomIn->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Plus));
  acZoomOut->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Minus));
  acActualSize->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Slash));
  acFitImage->setShortcut(QKeySequence(Qt::KeypadModifier | Qt::Key_Asterisk));
  acFitWidth->setShortcut(QKeySequence(Qt::Key_Right));
  acFitHeight->setShortcut(QKeySequence(Qt::Key_Down));

  acMainToolbar->setCheckable(true);
  acMainToolbar->setChecked(true);
  acStatusbar->setCheckable(true);
  acStatusbar->setChecked(true);
  // The group is exclusive by default, so checking one mode unchecks the others.
  zoomModes_ = new QActionGroup(this);
  for (QAction* mode : {acActualSize, acFitImage, acFitWidth, acFitHeight, acFreeZoom}) {
    mode->setCheckable(true);
    zoomModes_->addAction(mode);
  }
  acFitImage->setChecked(true);
  // The user cannot pick free zoom; the zoom steps check it from code, which also works on a
  // disabled, hidden action.
  acFreeZoom->setEnabled(false);
  acFreeZoom->setVisible(false);
  acZoomTo->setEnabled(false);

  auto* actions = new TActionList(this);
  for (QAction* action :
       {acPrinterSettings, acPrintPreview, acPrint, acMainToolbar, acStatusbar, acNextImage, acPrevImage, acZoomIn,
        acZoomOut, acActualSize, acFitImage, acFitWidth, acFitHeight, acFreeZoom, acZoomTo, acHelp}) {
    // Adding the action to the form itself keeps its shortcut working when the toolbar is hidden
    // or the menu bar is lent out.
    addAction(action);
    actions->Add(action);
  }
  SetActionList(actions);

  ConnectHandler(acPrinterSettings, &QAction::triggered, this, [this] { PrinterSettingsDialog(this); });
  ConnectHandler(acPrintPreview, &QAction::triggered, this, &TfmIView::acPrintPreviewExecute);
  ConnectHandler(acPrint, &QAction::triggered, this, &TfmIView::acPrintExecute);
  ConnectHandler(acMainToolbar, &QAction::toggled, this, [this](bool on) { tbMainToolbar->setVisible(on); });
  ConnectHandler(acStatusbar, &QAction::toggled, this, [this](bool on) { Status->setVisible(on); });
  ConnectHandler(acNextImage, &QAction::triggered, this, &TfmIView::acNextImageExecute);
  ConnectHandler(acPrevImage, &QAction::triggered, this, &TfmIView::acPrevImageExecute);
  ConnectHandler(acZoomIn, &QAction::triggered, this, &TfmIView::acZoomInExecute);
  ConnectHandler(acZoomOut, &QAction::triggered, this, &TfmIView::acZoomOutExecute);
  // Connected to triggered, not toggled: a zoom step that checks acFreeZoom also unchecks the old
  // mode, and toggled would run ApplyZoomMode at that moment too.
  for (QAction* mode : {acActualSize, acFitImage, acFitWidth, acFitHeight})
    ConnectHandler(mode, &QAction::triggered, this, &TfmIView::ApplyZoomMode);
  ConnectHandler(acHelp, &QAction::triggered, this, [this] { RequestHelp(HelpContext()); });
}

// Returns early when the form already has a menu, so ZoomPopup is not filled twice. Menu and popup
// share the same action objects, which keeps their check marks alike.
void TfmIView::BuildMenus() {
  if (MainMenu()) return;
  auto* menu = new QMenuBar(this);
  menu->setObjectName(QStringLiteral("MainMenu"));
  QMenu* file = menu->addMenu(N_("&File"));
  file->addAction(acPrinterSettings);
  file->addAction(acPrintPreview);
  file->addAction(acPrint);
  QMenu* view = menu->addMenu(N_("&View"));
  view->addAction(acMainToolbar);
  view->addAction(acStatusbar);
  view->addSeparator();
  view->addAction(acPrevImage);
  view->addAction(acNextImage);
  QMenu* zoom = menu->addMenu(N_("&Zoom"));
  for (QAction* action : {acZoomIn, acZoomOut}) zoom->addAction(action);
  zoom->addSeparator();
  for (QAction* action : {acActualSize, acFitImage, acFitWidth, acFitHeight, acZoomTo}) {
    zoom->addAction(action);
    ZoomPopup->addAction(action);
  }
  QMenu* help = menu->addMenu(N_("&Help"));
  help->addAction(acHelp);
  SetMainMenu(menu);
}

// The icon positions are 0 print, 1 and 2 zoom, 3 the zoom menu button, 4 and 5 the picture steps.
// A list that is too short gives empty icons.
void TfmIView::BuildToolbar() {
  const QList<QIcon> icons =
      ViewerToolIcons(QStringLiteral("ICON_ImageToolButtons_"), QStringLiteral("ICON_ImageInactiveToolButtons_"));
  auto icon = [&](int index) { return index < icons.size() ? icons[index] : QIcon(); };
  acPrint->setIcon(icon(0));
  acZoomIn->setIcon(icon(1));
  acZoomOut->setIcon(icon(2));
  acPrevImage->setIcon(icon(4));
  acNextImage->setIcon(icon(5));
  tbMainToolbar->addAction(acPrint);
  tbMainToolbar->addSeparator();
  tbMainToolbar->addAction(acZoomIn);
  tbMainToolbar->addAction(acZoomOut);
  auto* zoomButton = new QToolButton(tbMainToolbar);
  zoomButton->setObjectName(QStringLiteral("tbZoomMenu"));
  zoomButton->setIcon(icon(3));
  // ZoomPopup is still empty here; BuildMenus fills it later.
  zoomButton->setMenu(ZoomPopup);
  zoomButton->setPopupMode(QToolButton::InstantPopup);
  tbMainToolbar->addWidget(zoomButton);
  tbMainToolbar->addSeparator();
  tbMainToolbar->addAction(acPrevImage);
  tbMainToolbar->addAction(acNextImage);
}

// Index is set before the reading, unlike in Step, so after an engine error the counter names the
// picture that was asked for. An empty list returns an empty string, the same as success.
QString TfmIView::OpenImages(const std::vector<TFileManRecord>& items, int index) {
  Items = items;
  // With 3 items, 7 becomes 2 and -4 becomes 0. For an empty list the inner qMax keeps the upper
  // bound at 0, not below the lower one.
  Index = qBound(0, index, qMax(0, static_cast<int>(Items.size()) - 1));
  QString error;
  if (!Items.empty()) {
    switch (ShowImage(Index, error)) {
      case ShowResult::EngineError:
        WideMessageDlg(error, DialogType::Warning, DialogButton::OK, 0);
        break;
      case ShowResult::DecodeError:
        UpdateNavigation();
        return error;
      case ShowResult::Shown:
        break;
    }
  }
  UpdateNavigation();
  return QString();
}

// Collects a failure in engineError or decoded.error and touches the view, Secured and the panels
// only after both checks, so a failure changes nothing on display. Index is left to the caller. A
// position outside Items makes at() throw std::out_of_range.
TfmIView::ShowResult TfmIView::ShowImage(int index, QString& error) {
  const TFileManRecord& record = Items.at(static_cast<size_t>(index));
  // Reported as DecodeError, so OpenImages hands the text to its caller instead of showing a box.
  if (!record.Owner || !record.Owner->Filesystem) {
    error = Translation::Translate("Unable to read the image!");
    return ShowResult::DecodeError;
  }
  const WideString path = EFS::JoinPath(record.Folder.toStdU16String(), record.Name.toStdU16String());
  TDecodedImage decoded;
  QString engineError;
  try {
    // The stream gets a bare pointer to the file system, which must stay alive until the device is
    // destroyed at the end of this block.
    TEFStreamDevice device(
        std::make_unique<EFS::TEFStream>(path, EFS::TEFStream::fmOpenRead, record.Owner->Filesystem.get()));
    decoded = DecodeImage(device, record.Extension);
    // LastError is read after Release, so whatever Release still records there counts as well.
    device.Release();
    engineError = device.LastError();
  } catch (const EFS::EFException& failure) {
    engineError = QString::fromStdU16String(failure.Message);
  }
  // The engine's error is tested first, because a read that broke off can make the decoder fail
  // too, and then the cause is reported.
  if (!engineError.isEmpty()) {
    error = engineError;
    return ShowResult::EngineError;
  }
  if (!decoded.error.isEmpty()) {
    error = decoded.error;
    return ShowResult::DecodeError;
  }
  Viewer->SetImage(decoded.image);
  // Secured changes together with the picture, since MayPrint judges the picture now in Viewer by
  // it.
  Secured = (record.Attributes & EFS::eaSecured) != 0;
  NamePanel->SetFullText(record.Name);
  StatusPanels[2]->setText(FormatSize(static_cast<int64_t>(record.Size)));
  StatusPanels[3]->setText(
      QStringLiteral("%1x%2x%3b").arg(decoded.image.width()).arg(decoded.image.height()).arg(decoded.bitsPerPixel));
  ApplyZoomMode();
  return ShowResult::Shown;
}

double TfmIView::Scale() const { return Viewer->Scale(); }

// For a 2000 by 1000 picture in an 800 by 600 area, byWidth is 0.4 and byHeight 0.6; Fit Image
// takes the smaller, 0.4, so both sides fit. Small pictures are enlarged: 100 by 100 gets 6.0. In
// free zoom no branch matches and the present scale is set again.
void TfmIView::ApplyZoomMode() {
  const QImage& image = Viewer->Image();
  if (!image.isNull() && image.width() > 0 && image.height() > 0) {
    const QSize area = Viewer->VisibleArea();
    const double byWidth = static_cast<double>(area.width()) / image.width();
    const double byHeight = static_cast<double>(area.height()) / image.height();
    double scale = Viewer->Scale();
    if (acFitWidth->isChecked())
      scale = byWidth;
    else if (acFitHeight->isChecked())
      scale = byHeight;
    else if (acFitImage->isChecked())
      scale = qMin(byWidth, byHeight);
    else if (acActualSize->isChecked())
      scale = 1.0;
    // A view with no room yet gives no scale; the last one stays.
    if (scale > 0) Viewer->SetScale(scale);
  }
  UpdateZoomPanel();
}

void TfmIView::UpdateZoomPanel() { StatusPanels[1]->setText(QStringLiteral("%1%").arg(ScalePercent(Scale()))); }

// Leaving another mode drops the table position, so the first step starts from the scale on
// display: 37 % goes to entry 5 (50 %), the next step to entry 6 (100 %). Free zoom must be
// checked before ApplyZoomMode runs, or the old mode would replace the new scale.
void TfmIView::acZoomInExecute() {
  if (!acFreeZoom->isChecked()) {
    ZoomIndex = kImageZoomNone;
    acFreeZoom->setChecked(true);
  }
  ZoomIndex = ImageZoomInIndex(ZoomIndex, Scale());
  Viewer->SetScale(kImageZoomTable[static_cast<size_t>(ZoomIndex)] / 100.0);
  // In free zoom this sets the same scale again and refreshes the percentage.
  ApplyZoomMode();
}

// Works like Zoom In, downwards: from a fit at 37 % the first step lands on entry 4 (30 %). Entry
// 0 (5 %) is the end.
void TfmIView::acZoomOutExecute() {
  if (!acFreeZoom->isChecked()) {
    ZoomIndex = kImageZoomNone;
    acFreeZoom->setChecked(true);
  }
  ZoomIndex = ImageZoomOutIndex(ZoomIndex, Scale());
  Viewer->SetScale(kImageZoomTable[static_cast<size_t>(ZoomIndex)] / 100.0);
  ApplyZoomMode();
}

// Index moves only after the picture is shown, so a failed step from 3/10 leaves the counter at
// 3/10. A decode error leaves as EWideException, which callers of the two Execute methods must
// expect.
void TfmIView::Step(int delta) {
  const int target = Index + delta;
  if (target < 0 || target >= static_cast<int>(Items.size())) return;
  QString error;
  const ShowResult result = ShowImage(target, error);
  UpdateNavigation();
  if (result == ShowResult::EngineError) {
    WideMessageDlg(error, DialogType::Warning, DialogButton::OK, 0);
    return;
  }
  if (result == ShowResult::DecodeError) throw EWideException(error.toStdU16String());
  Index = target;
  UpdateNavigation();
}

void TfmIView::acNextImageExecute() { Step(1); }
void TfmIView::acPrevImageExecute() { Step(-1); }

// Index counts from 0 and the panel from 1. With an empty list count - 1 is -1, which disables
// Next as well.
void TfmIView::UpdateNavigation() {
  const int count = static_cast<int>(Items.size());
  StatusPanels[0]->setText(QStringLiteral("%1/%2").arg(count == 0 ? 0 : Index + 1).arg(count));
  acPrevImage->setEnabled(Index > 0);
  acNextImage->setEnabled(Index < count - 1);
}

// Shows the refusal itself, so callers just return on false.
bool TfmIView::MayPrint() {
  if (!Secured) return true;
  WideMessageDlg(Translation::Translate("This document is Secured and cannot be printed!"), DialogType::Information,
                 DialogButton::OK, 0);
  return false;
}

// The preview object serves only to run the print job here; its window is not opened with exec.
void TfmIView::acPrintExecute() {
  if (!MayPrint() || Viewer->Image().isNull()) return;
  TfmPreview preview;
  preview.SetJobTitle(windowTitle());
  preview.SetRenderer(PicturePage(Viewer->Image()));
  preview.PrintPages(TCopyCount::BackToOne);
}

void TfmIView::acPrintPreviewExecute() {
  if (!MayPrint() || Viewer->Image().isNull()) return;
  TfmPreview preview(this);
  preview.setWindowFlag(Qt::Window);
  preview.SetJobTitle(windowTitle());
  preview.SetRenderer(PicturePage(Viewer->Image()));
  preview.exec();
}
