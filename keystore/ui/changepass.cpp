/*
 * Builds the dialog that asks for the old and new credentials and lets it close with OK only when
 * the entries pass its checks. Each show event empties the fields. Both buttons end in done, which
 * runs FormCloseQuery for any result but Rejected and keeps the dialog open when a check fails.
 * Nothing is stored here, and the old credentials are tested only for being filled in.
 */
#include "keystore/ui/changepass.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "keystore/ui/credential_edits.h"
#include "keystore/ui/new_secret.h"
#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

// One row of the table in FormCloseQuery; message is an untranslated id, looked up only if the
// check failed.
struct Check {
  bool failed;
  const char* message;
};

}  // namespace

TfmChangePass::TfmChangePass(QWidget* owner)
    : TGTForm(owner),
      edOldUsername(new QLineEdit(this)),
      edOldPassword(new QLineEdit(this)),
      edNewUsername(new QLineEdit(this)),
      edNewPassword(new QLineEdit(this)),
      edConfirmation(new QLineEdit(this)),
      btOK(new QPushButton(N_("OK"), this)),
      btCancel(new QPushButton(N_("Cancel"), this)) {
  setObjectName(QStringLiteral("fmChangePass"));
  setWindowTitle(N_("Change Credentials"));
  ShowAsAsterisks(edOldPassword);
  ShowAsAsterisks(edNewPassword);
  ShowAsAsterisks(edConfirmation);
  // Push buttons in a QDialog start out as auto-default, which lets Enter in a field press one;
  // both have this switched off.
  btOK->setAutoDefault(false);
  btCancel->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  const std::pair<const char*, QLineEdit*> fields[] = {
      {N_("Old Username:"), edOldUsername},  {N_("Old Passphrase:"), edOldPassword},
      {N_("New Username:"), edNewUsername},  {N_("New Passphrase:"), edNewPassword},
      {N_("Confirmation:"), edConfirmation},
  };
  for (const auto& [caption, edit] : fields) {
    auto* label = new QLabel(QString::fromUtf8(caption), this);
    label->setBuddy(edit);
    edit->setMinimumWidth(280);
    layout->addWidget(label);
    layout->addWidget(edit);
  }
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  layout->addSpacing(8);
  layout->addLayout(buttons);
  // Ties the dialog to its size hint: the user cannot resize it, yet it adapts when captions
  // change length.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // QDialog's accept and reject both call the virtual done, so the buttons need no handlers of
  // their own to reach the checks.
  ConnectHandler(btOK, &QPushButton::clicked, this, &QDialog::accept);
  ConnectHandler(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetHelpContext(kChangePassHelpContext);
  TranslateComponent();
}

// Clearing here rather than in the constructor keeps passphrases from an earlier use of the same
// dialog object from reappearing.
void TfmChangePass::FormShow() {
  for (QLineEdit* edit : {edOldUsername, edOldPassword, edNewUsername, edNewPassword, edConfirmation}) {
    edit->clear();
  }
  edOldUsername->setFocus();
}

// With all fields empty the first four checks fail but the confirmation passes, since two empty
// texts are equal. Each failed check shows its own message, in table order.
bool TfmChangePass::FormCloseQuery() {
  const QString newPassphrase = edNewPassword->text();
  // Every check runs, so the user learns of every field that needs mending.
  const Check checks[] = {
      {edOldUsername->text().isEmpty(), N_("Please enter the Old Username")},
      {edOldPassword->text().isEmpty(), N_("Please enter the Old Passphrase")},
      {edNewUsername->text().isEmpty(), N_("The New Username cannot be empty!")},
      {newPassphrase.isEmpty(), N_("The New Passphrase cannot be empty!")},
      {edConfirmation->text() != newPassphrase, N_("The New Passphrases do not match!")},
      {!IsStorableSecret(edNewUsername->text()), kUsernameNotStorable},
      {!IsStorableSecret(newPassphrase), kPassphraseNotStorable},
  };
  bool passed = true;
  for (const Check& check : checks) {
    if (check.failed) {
      WideMessageDlg(Translation::Translate(check.message), DialogType::Information, DialogButton::OK, 0);
      passed = false;
    }
  }
  return passed;
}

void TfmChangePass::done(int result) {
  // Returning without the base call leaves the dialog open with the typed text intact; a cancelled
  // dialog skips the checks.
  if (result != Rejected && !FormCloseQuery()) {
    return;
  }
  TGTForm::done(result);
}

void TfmChangePass::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  CentreOnScreen(this);
  FormShow();
}
