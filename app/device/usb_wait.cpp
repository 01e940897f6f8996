/*
 * Builds the waiting window and ties its polling to its visibility: showing it starts the timer
 * through FormShow, hiding it stops the timer through FormClose. Each tick runs TimerTimer, which
 * looks at Host and accepts the dialog. Host is a plain pointer set from outside; while it is null
 * the dialog keeps waiting.
 */
#include "app/device/usb_wait.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "app/device/search_animation.h"
#include "app/device/usb_host.h"
#include "ui/form_translator.h"
#include "ui/run_handler.h"
#include "ui/core/translation.h"

namespace {

constexpr int kPollInterval = 500;  // ms
constexpr const char* kLookingText = N_("Looking for a USB device\r\n\r\nPlease wait...");

}  // namespace

TfmUSBWait::TfmUSBWait(QWidget* owner)
    : TGTForm(owner),
      TntLabel1(new QLabel(this)),
      Animate1(new TSearchAnimation(this)),
      TntButton1(new QPushButton(N_("Cancel"), this)),
      Timer(new QTimer(this)) {
  setObjectName(QStringLiteral("fmUSBWait"));
  // A dialog border with no buttons in it: the only way out is Cancel.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  TntLabel1->setObjectName(QStringLiteral("TntLabel1"));
  TntLabel1->setAlignment(Qt::AlignCenter);
  IgnoreTranslation(TntLabel1);  // its text is set by Retranslate, with real line breaks
  Animate1->setObjectName(QStringLiteral("Animate1"));
  TntButton1->setObjectName(QStringLiteral("TntButton1"));
  Timer->setObjectName(QStringLiteral("Timer"));
  Timer->setInterval(kPollInterval);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(TntButton1);
  buttons->addStretch();
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Animate1, 0, Qt::AlignHCenter);
  layout->addWidget(TntLabel1);
  layout->addLayout(buttons);
  // The window follows the size its layout asks for, so a longer translation widens it and the
  // user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ConnectHandler(TntButton1, &QPushButton::clicked, this, &QDialog::reject);
  ConnectHandler(Timer, &QTimer::timeout, this, &TfmUSBWait::TimerTimer);
  // Comes last, because Retranslate writes into the label made above.
  FormCreate();
}

void TfmUSBWait::FormCreate() {
  TranslateComponent();
  Retranslate();
}

void TfmUSBWait::Retranslate() {
  TGTForm::Retranslate();
  // The message keeps the line ends of its catalogue entry; a label breaks lines at '\n' only.
  TntLabel1->setText(Translation::Translate(kLookingText).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
}

void TfmUSBWait::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  // Subtracting the window's own middle centres it: with the screen's centre at x 960 and a window
  // 300 wide, the left edge lands at 960 - 149 = 811.
  if (const QScreen* shown = screen()) move(shown->availableGeometry().center() - rect().center());
  RunHandler([this] { FormShow(); });
}

void TfmUSBWait::hideEvent(QHideEvent* event) {
  RunHandler([this] { FormClose(); });
  TGTForm::hideEvent(event);
}

void TfmUSBWait::FormShow() { Timer->start(); }

void TfmUSBWait::FormClose() { Timer->stop(); }

void TfmUSBWait::TimerTimer() {
  // Accepting hides the dialog, and hideEvent then stops the timer.
  if (Host && Host->GetCount() > 0) accept();
}
