/*
 * Builds a modal question whose answer is left in Choice and DontAskAgain. Either store button
 * passes through Store, which records both fields and accepts; Cancel goes straight to reject. The
 * caller must therefore check the dialog's result before using Choice, which starts as the USB
 * value even when nothing was chosen.
 */
#include "fileman/ui/temp_choice.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

TfmTempChoice::TfmTempChoice(QWidget* owner)
    : TGTForm(owner),
      lbQuestion(new QLabel(N_("Where do you wish to store a temporary clear copy of the file you wish to edit: on the "
                               "PC or on the USB?"),
                            this)),
      cbDontAsk(new QCheckBox(N_("Do not ask this question again during this session"), this)),
      btUSB(new QPushButton(N_("Store on USB"), this)),
      btPC(new QPushButton(N_("Store on PC"), this)),
      btCancel(new QPushButton(N_("Cancel"), this)) {
  setObjectName(QStringLiteral("fmTempChoice"));
  setWindowTitle(N_("Temporary File"));
  lbQuestion->setWordWrap(true);
  // A word-wrapped label has no firm width of its own; this keeps the question from being folded
  // into a narrow column.
  lbQuestion->setMinimumWidth(400);
  cbDontAsk->setObjectName(QStringLiteral("cbDontAsk"));
  btUSB->setObjectName(QStringLiteral("btUSB"));
  btPC->setObjectName(QStringLiteral("btPC"));
  btCancel->setObjectName(QStringLiteral("btCancel"));
  // Enter stores on USB, in line with the initial value of Choice.
  btUSB->setDefault(true);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btUSB);
  buttons->addWidget(btPC);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lbQuestion);
  layout->addWidget(cbDontAsk);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);  // a dialog border: not resizable

  ConnectHandler(btUSB, &QPushButton::clicked, this, [this] { Store(kStoreOnUsb); });
  ConnectHandler(btPC, &QPushButton::clicked, this, [this] { Store(kStoreOnPc); });
  // Bypasses Store, so a ticked cbDontAsk has no effect on DontAskAgain when the user cancels.
  ConnectHandler(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetHelpContext(kTempChoiceHelpContext);
  TranslateComponent();
}

void TfmTempChoice::Store(uint8_t choice) {
  // Both fields are set before accept, which closes the dialog and lets a waiting caller read
  // them.
  Choice = choice;
  DontAskAgain = cbDontAsk->isChecked();
  accept();
}

void TfmTempChoice::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  CentreOnScreen(this);
  // The answer is a button press; the box before the buttons must not take the keys.
  btUSB->setFocus();
}
