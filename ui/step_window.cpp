/*
 * Shows the progress of blocking work in one window, whose state lives in a function-local static.
 * ShowStepWindow lays out a row for each caption, NextStep moves the arrow down a row, and
 * CloseStepWindow returns the state to empty. Pictures and labels are parallel lists: the same
 * index means the same row.
 */
#include "ui/step_window.h"

#include <QCoreApplication>
#include <QLabel>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/step_marks.h"
#include "ui/core/translation.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

constexpr int kRowHeight = 20;
constexpr int kTopMargin = 8;
constexpr int kPictureLeft = 16;
constexpr int kLabelLeft = 48;
constexpr int kRightMargin = 16;

// The window owns the labels as its child widgets; the lists only point to them and must be
// emptied whenever the window goes.
struct StepWindow {
  std::unique_ptr<QWidget> window;
  QList<QLabel*> pictures;
  QList<QLabel*> labels;
  int current = 0;  // 1-based; 0 while no window is open
};

StepWindow& OpenWindow() {
  static StepWindow stepWindow;
  return stepWindow;
}

// The caller keeps the event loop from running until its work is done, so the window paints
// itself here; user input waits.
void PaintNow(QWidget* window) {
  window->repaint();
  // Timers and queued slots can still run in here, so a call that changes the step may re-enter
  // other code of the application.
  QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowMark(StepWindow& stepWindow, int index, StepMark mark) {
  // The mark image is opaque, so it is drawn on the window's own colour to blend in.
  const QColor background = stepWindow.window->palette().color(QPalette::Window);
  stepWindow.pictures[index]->setPixmap(QPixmap::fromImage(StepMarkImage(mark, background)));
}

void SetTextColour(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

void ShowStepWindow(const QString& title, const QStringList& captions) {
  if (captions.isEmpty()) {
    return;
  }
  // Checked before CloseStepWindow, so a refused list leaves a window that is already open as it
  // was.
  if (captions.size() > kMaxSteps) {
    WideMessageDlg(Translation::Translate("The step list holds too many items!"), DialogType::Information,
                   DialogButton::OK, 0);
    return;
  }
  // The static state is reused: rows left from an earlier window would shift the indexes of the
  // new ones.
  CloseStepWindow();
  StepWindow& stepWindow = OpenWindow();
  // Without a parent widget the unique_ptr is the only owner. The customised hints ask for a title
  // bar without a close button.
  stepWindow.window = std::make_unique<QWidget>(
      nullptr, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  QWidget* window = stepWindow.window.get();
  window->setObjectName(QStringLiteral("StepWindow"));
  window->setWindowTitle(title);

  // A step takes 20 pixels, or more where its caption needs them (a larger font, two lines).
  int widestLabel = 0;
  int top = kTopMargin;
  for (int i = 0; i < captions.size(); ++i) {
    auto* picture = new QLabel(window);
    picture->setObjectName(QStringLiteral("imgStep%1").arg(i));
    picture->setGeometry(kPictureLeft, top, kStepMarkWidth, kStepMarkHeight);
    auto* label = new QLabel(captions[i], window);
    label->setObjectName(QStringLiteral("lbStep%1").arg(i));
    label->move(kLabelLeft, top);
    label->adjustSize();
    widestLabel = std::max(widestLabel, label->width());
    // Keeps the gap between rows constant as labels grow. With a font height of 16, a label 16
    // high advances 20 pixels and one 32 high advances 36.
    top += std::max(kRowHeight, label->height() + kRowHeight - window->fontMetrics().height());
    stepWindow.pictures.append(picture);
    stepWindow.labels.append(label);
  }
  // The title bar shows the whole title too.
  const int titleWidth = window->fontMetrics().horizontalAdvance(title) + 2 * kRightMargin;
  // A widest label of 200 needs 48 + 200 + 16 = 264 pixels; a title 300 wide needs 332 and wins.
  // The size must be final before the window is centred.
  window->resize(std::max(kLabelLeft + widestLabel + kRightMargin, titleWidth), top + kTopMargin);
  CentreOnScreen(window);

  stepWindow.current = 1;
  ShowMark(stepWindow, 0, StepMark::Current);
  window->show();
  PaintNow(window);
}

void NextStep() {
  StepWindow& stepWindow = OpenWindow();
  // Covers both no open window (0) and the last step: with three labels, a current step of 3
  // stays.
  if (stepWindow.current == 0 || stepWindow.current >= stepWindow.labels.size()) {
    return;
  }
  // The step number is 1-based and the lists are 0-based, so step 1 finishes row 0 and moves on to
  // row 1.
  const int done = stepWindow.current - 1;
  const int next = stepWindow.current;
  stepWindow.current += 1;
  ShowMark(stepWindow, done, StepMark::Done);
  SetTextColour(stepWindow.labels[done], Qt::black);
  ShowMark(stepWindow, next, StepMark::Current);
  SetTextColour(stepWindow.labels[next], Qt::blue);
  PaintNow(stepWindow.window.get());
}

void CloseStepWindow() {
  StepWindow& stepWindow = OpenWindow();
  // Deleting the window deletes its labels too, so the lists are cleared right after, before
  // anything can use their pointers.
  stepWindow.window.reset();
  stepWindow.pictures.clear();
  stepWindow.labels.clear();
  stepWindow.current = 0;
}
