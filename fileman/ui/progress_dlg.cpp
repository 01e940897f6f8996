#include "fileman/ui/progress_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "fileman/ui/progress_percent.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"

namespace {

constexpr int kMinimumHeight = 196;
constexpr int kMaximumHeight = 215;
constexpr int kWidth = 420;
constexpr int kPictureSize = 32;

QProgressBar* MakeBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

QLabel* MakeValueLabel(QWidget* parent, const char* name, Qt::Alignment alignment) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);  // ampersands of file names are shown as they are
  label->setAlignment(alignment | Qt::AlignVCenter);
  IgnoreTranslation(label);  // file names and percentages, not message ids
  return label;
}

void ShowPercent(QProgressBar* bar, QLabel* label, uint64_t done, uint64_t total) {
  const int percent = ProgressPercent(done, total);
  bar->setValue(percent);
  label->setText(QString::number(percent) + u'%');
}

}  // namespace

TfmProgressDlg::TfmProgressDlg(QWidget* owner)
    : TGTForm(owner),
      Animate(new QLabel(this)),
      lbDetails(MakeValueLabel(this, "lbDetails", Qt::AlignLeft)),
      ProgressBar(MakeBar(this, "ProgressBar")),
      btCancel(new QPushButton(N_("Cancel"), this)),
      TotalProgressBar(MakeBar(this, "TotalProgressBar")),
      lbSubTitle(new QLabel(N_("Current File:"), this)),
      lbSub(MakeValueLabel(this, "lbSub", Qt::AlignRight)),
      TntLabel1(new QLabel(N_("Total:"), this)),
      lbTotal(MakeValueLabel(this, "lbTotal", Qt::AlignRight)) {
  setObjectName(QStringLiteral("fmProgressDlg"));
  setWindowTitle(N_("Copying"));
  // No system menu and no close button: the operation ends the window, Cancel asks it to.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Animate->setObjectName(QStringLiteral("Animate"));
  Animate->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(kPictureSize));
  btCancel->setObjectName(QStringLiteral("btCancel"));
  lbDetails->setWordWrap(true);
  lbDetails->setMinimumHeight(2 * fontMetrics().height());

  auto* layout = new QGridLayout(this);
  layout->addWidget(Animate, 0, 0, 1, 3, Qt::AlignLeft);
  layout->addWidget(lbDetails, 1, 0, 1, 3);
  layout->addWidget(lbSubTitle, 2, 0);
  layout->addWidget(lbSub, 2, 1);
  layout->addWidget(ProgressBar, 3, 0, 1, 2);
  layout->addWidget(TntLabel1, 4, 0);
  layout->addWidget(lbTotal, 4, 1);
  layout->addWidget(TotalProgressBar, 5, 0, 1, 2);
  layout->addWidget(btCancel, 5, 2);
  layout->setColumnStretch(1, 1);
  setMinimumHeight(kMinimumHeight);
  setMaximumHeight(kMaximumHeight);
  resize(kWidth, kMinimumHeight);

  connect(btCancel, &QPushButton::clicked, this, [this] { Cancelled = true; });
  TranslateComponent();
}

void TfmProgressDlg::BeginOperation(const QString& caption) {
  setWindowTitle(caption);
  Cancelled = false;
  setWindowModality(Qt::ApplicationModal);
  show();
}

void TfmProgressDlg::EndOperation() { hide(); }

void TfmProgressDlg::ShowFileProgress(const QString& text, uint64_t done, uint64_t total, bool& cancel) {
  lbDetails->setText(text);
  ShowPercent(ProgressBar, lbSub, done, total);
  CopyCancel(cancel);
}

void TfmProgressDlg::ShowTotalProgress(bool& cancel, uint64_t done, uint64_t total) {
  ShowPercent(TotalProgressBar, lbTotal, done, total);
  CopyCancel(cancel);
}

void TfmProgressDlg::CopyCancel(bool& cancel) {
  if (Cancelled) cancel = true;
  QApplication::processEvents();
  if (Cancelled) cancel = true;
}

void TfmProgressDlg::FormShow() {
  lbDetails->clear();
  lbSub->clear();
}

void TfmProgressDlg::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  FormShow();
}

void TfmProgressDlg::reject() {}
