/*
 * Puts a toolbar around a TPreviewPages widget, which holds the pages and does the scaling.
 * SetRenderer paints the pages into PDF bytes and gives them to the widget; PrintPages sends those
 * same bytes, so the job does not paint them again. The toolbar's handlers pass their values to
 * the widget's setters, and the three mode buttons also go through Press to show the current mode.
 */
#include "viewers/preview/preview.h"

#include <QComboBox>
#include <QLabel>
#include <QPrinter>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "ui/core/translation.h"
#include "ui/run_handler.h"

namespace {

constexpr int kInitialScale = 34;
// The texts and the percentages below are matched by position, so both arrays must keep the same
// length and order.
constexpr const char* kScaleTexts[] = {"200%", "150%", "100%", "75%", "50%", "25%", "10%"};
constexpr int kScales[] = {200, 150, 100, 75, 50, 25, 10};
constexpr int kInitialScaleEntry = 3;  // "75%"

QToolButton* MakeButton(const char* text, const char* name, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setText(text);
  button->setObjectName(QString::fromLatin1(name));
  button->setToolButtonStyle(Qt::ToolButtonTextOnly);
  return button;
}

QSpinBox* MakeSpin(const char* name, QWidget* parent) {
  auto* spin = new QSpinBox(parent);
  spin->setObjectName(QString::fromLatin1(name));
  spin->setRange(1, 8);
  spin->setValue(1);
  return spin;
}

}  // namespace

TfmPreview::TfmPreview(QWidget* owner)
    : TGTForm(owner),
      Preview(new TPreviewPages(this)),
      ToolBar(new QToolBar(this)),
      tbPrint(MakeButton(N_("Print"), "tbPrint", this)),
      tbSingle(MakeButton(N_("Single page"), "tbSingle", this)),
      tbMultiple(MakeButton(N_("Multiple Pages"), "tbMultiple", this)),
      cbScale(new QComboBox(this)),
      seRows(MakeSpin("seRows", this)),
      seCols(MakeSpin("seCols", this)),
      tbFitWidth(MakeButton(N_("Fit to Page Width"), "tbFitWidth", this)) {
  setObjectName(QStringLiteral("fmPreview"));
  setWindowTitle(N_("Print preview"));
  setWindowFlag(Qt::WindowMaximizeButtonHint);
  Preview->setObjectName(QStringLiteral("Preview"));
  cbScale->setObjectName(QStringLiteral("cbScale"));
  for (const char* text : kScaleTexts) cbScale->addItem(QString::fromLatin1(text));
  cbScale->setCurrentIndex(kInitialScaleEntry);
  for (QToolButton* button : {tbSingle, tbMultiple, tbFitWidth}) button->setCheckable(true);

  ToolBar->addWidget(tbPrint);
  ToolBar->addSeparator();
  ToolBar->addWidget(tbSingle);
  ToolBar->addWidget(tbMultiple);
  ToolBar->addWidget(cbScale);
  ToolBar->addWidget(new QLabel(N_("Rows:"), this));
  ToolBar->addWidget(seRows);
  ToolBar->addWidget(new QLabel(N_("Columns:"), this));
  ToolBar->addWidget(seCols);
  ToolBar->addWidget(tbFitWidth);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(ToolBar);
  layout->addWidget(Preview, 1);
  resize(800, 600);

  Preview->SetScale(kInitialScale);
  Preview->SetRows(1);
  Preview->SetCols(1);
  Preview->SetScaleMode(TPreviewScaleMode::smScale);

  // The lambda drops clicked's argument, so PrintPages runs with its default, AsChosen.
  ConnectHandler(tbPrint, &QToolButton::clicked, this, [this] { PrintPages(); });
  ConnectHandler(tbSingle, &QToolButton::clicked, this, &TfmPreview::tbSingleClick);
  ConnectHandler(tbMultiple, &QToolButton::clicked, this, &TfmPreview::tbMultipleClick);
  ConnectHandler(tbFitWidth, &QToolButton::clicked, this, &TfmPreview::tbFitWidthClick);
  // textActivated reports only the user's choice, not an index set from code.
  ConnectHandler(cbScale, &QComboBox::textActivated, this, &TfmPreview::cbScaleChange);
  ConnectHandler(seRows, &QSpinBox::valueChanged, this, [this](int rows) { Preview->SetRows(rows); });
  // In the smScale mode this changes how the pages are arranged but not their size; in smColsRows
  // it changes both.
  ConnectHandler(seCols, &QSpinBox::valueChanged, this, [this](int cols) { Preview->SetCols(cols); });
  TranslateComponent();
}

void TfmPreview::SetRenderer(const TPageRenderer& renderer) { SetRenderer(renderer, CurrentPrinterLayout()); }

void TfmPreview::SetRenderer(const TPageRenderer& renderer, const QPageLayout& layout) {
  Preview->SetPages(RenderPagesToPdf(renderer, layout));
}

bool TfmPreview::PrintPages(TCopyCount after) {
  std::optional<TPrintChoice> choice = AskPrintChoice(this, std::max(1, Preview->PageCount()));
  if (!choice) return false;
  // Reached only after the dialog was accepted; a cancelled one leaves the printer's count alone.
  if (after == TCopyCount::BackToOne) CurrentPrinter().setCopyCount(1);
  choice->title = jobTitle_;
  SendToPrinter(Preview->Pages(), *choice);
  return true;
}

// Changes the percentage but not the mode, so the choice shows only in smScale; the other modes
// work out their own factor.
void TfmPreview::cbScaleChange() {
  const QString text = cbScale->currentText();
  for (size_t entry = 0; entry < std::size(kScaleTexts); ++entry) {
    if (text == QLatin1String(kScaleTexts[entry])) {
      Preview->SetScale(kScales[entry]);
      return;
    }
  }
}

// The spin boxes keep their values, from which tbMultipleClick restores the grid.
void TfmPreview::tbSingleClick() {
  Preview->SetScaleMode(TPreviewScaleMode::smScale);
  Preview->SetRows(1);
  Preview->SetCols(1);
  Press(tbSingle);
}

void TfmPreview::tbMultipleClick() {
  Preview->SetRows(seRows->value());
  Preview->SetCols(seCols->value());
  Preview->SetScaleMode(TPreviewScaleMode::smColsRows);
  Press(tbMultiple);
}

void TfmPreview::tbFitWidthClick() {
  Preview->SetScaleMode(TPreviewScaleMode::smPageWidth);
  Press(tbFitWidth);
}

// A click toggles a checkable button, so pressing the active one would release it; setting all
// three again keeps exactly one down.
void TfmPreview::Press(QToolButton* pressed) {
  for (QToolButton* button : {tbSingle, tbMultiple, tbFitWidth}) button->setChecked(button == pressed);
}
