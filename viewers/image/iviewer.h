#pragma once
// TfmIView: the pictures of one folder of the safe, one at a time, read straight from the safe
// into a zooming, scrolling view; nothing is written to disk. The main window puts it into a
// tab: OpenImages gives it the folder's pictures and the chosen one, and the form lends its
// menu bar (SaveMenu/DetachMenu) and suspends its shortcuts while its tab is hidden.
#include <QString>
#include <vector>

#include "fileman/fileman_record.h"
#include "ui/gt_form.h"

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class TElidedLabel;
class TZoomImageView;

class TfmIView : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmIView(QWidget* owner = nullptr);

  // Copies the list, shows the picture at index and updates the navigation. An engine error
  // is shown in a warning box and the viewer still opens (empty string); a picture that cannot
  // be decoded gives the error text, and the caller drops the tab.
  QString OpenImages(const std::vector<TFileManRecord>& items, int index);

  void acZoomInExecute();
  void acZoomOutExecute();
  void acNextImageExecute();
  void acPrevImageExecute();
  void acPrintExecute();
  void acPrintPreviewExecute();

  // The scale of the picture on display (1 = actual size).
  double Scale() const;

  bool Secured = false;
  int ZoomIndex = -1;
  std::vector<TFileManRecord> Items;
  int Index = 0;

  TZoomImageView* Viewer;
  QToolBar* tbMainToolbar;
  QStatusBar* Status;
  QLabel* StatusPanels[5];
  // Panel 4: the file name, shortened in the middle when it is long.
  TElidedLabel* NamePanel;
  QMenu* ZoomPopup;

  QAction* acPrinterSettings;
  QAction* acPrintPreview;
  QAction* acPrint;
  QAction* acMainToolbar;
  QAction* acStatusbar;
  QAction* acNextImage;
  QAction* acPrevImage;
  QAction* acZoomIn;
  QAction* acZoomOut;
  QAction* acActualSize;
  QAction* acFitImage;
  QAction* acFitWidth;
  QAction* acFitHeight;
  QAction* acFreeZoom;
  QAction* acZoomTo;
  QAction* acHelp;

 private:
  enum class ShowResult { Shown, EngineError, DecodeError };
  // Reads and shows one picture; the previous picture and its mark stay on a failure.
  ShowResult ShowImage(int index, QString& error);
  void ApplyZoomMode();
  void UpdateNavigation();
  void UpdateZoomPanel();
  void Step(int delta);
  // True when printing may go on; a Secured picture is refused with the box.
  bool MayPrint();

  void BuildActions();
  void BuildMenus();
  void BuildToolbar();

  QActionGroup* zoomModes_;
};
