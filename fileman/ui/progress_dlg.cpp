#include "fileman/ui/progress_dlg.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "fileman/ui/copy_animation.h"
#include "fileman/ui/elided_label.h"
#include "fileman/ui/progress_percent.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/core/translation.h"
#include "ui/run_handler.h"

namespace {

constexpr int kMinimumHeight = 196;
constexpr int kWidth = 420;

QProgressBar* MakeBar(QWidget* parent, const char* name) {
  auto* bar = new QProgressBar(parent);
  bar->setObjectName(QString::fromLatin1(name));
  bar->setRange(0, 100);
  bar->setValue(0);
  bar->setTextVisible(false);
  return bar;
}

// "<source> to <destination>" in the current language as two lines, the second starting with
// the joining word. The joint is the first joining word followed by the "/" that begins the
// destination, so a name holding the joining word rarely misleads it. Any other text stays.
QString SourceAndDestinationLines(const QString& text) {
  const QString pattern = Translation::Translate("%s to %s");
  const qsizetype first = pattern.indexOf(QStringLiteral("%s"));
  const qsizetype second = pattern.indexOf(QStringLiteral("%s"), first + 2);
  if (first != 0 || second < 0 || second + 2 != pattern.size()) return text;
  const QString joint = pattern.mid(first + 2, second - first - 2);
  const qsizetype at = text.indexOf(joint + u'/');
  if (at <= 0) return text;
  return text.left(at) + u'\n' + joint.trimmed() + u' ' + text.mid(at + joint.size());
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
      Animate(new TCopyAnimation(this)),
      lbDetails(new TElidedLabel(this)),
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
  btCancel->setObjectName(QStringLiteral("btCancel"));
  lbDetails->setObjectName(QStringLiteral("lbDetails"));
  IgnoreTranslation(lbDetails);  // file names, not message ids
  // Room for the source and the destination line, in whatever font the window has.
  lbDetails->setMinimumHeight(2 * lbDetails->fontMetrics().height());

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
  // The height follows the font; the window is never lower than it was drawn.
  setMinimumHeight(kMinimumHeight);
  resize(kWidth, kMinimumHeight);

  ConnectHandler(btCancel, &QPushButton::clicked, this, [this] { Cancelled = true; });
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
  lbDetails->SetFullText(SourceAndDestinationLines(text));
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
  lbDetails->SetFullText(QString());
  lbSub->clear();
}

void TfmProgressDlg::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  FormShow();
}

void TfmProgressDlg::reject() {}
