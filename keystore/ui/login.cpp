/*
 * Asks for the user name and passphrase and hands them out as ANSI bytes. The validators set in
 * the constructor keep both edits to ANSI text, which the conversion in AnsiBytes relies on. Each
 * show empties the fields; OK passes through done, which keeps the dialog open while a field is
 * empty. The caller reads Username and Passphrase after the dialog is accepted and before it is
 * shown again.
 */
#include "keystore/ui/login.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "keystore/ansi_secret.h"
#include "keystore/ui/credential_edits.h"
#include "keystore/ui/dialog_pictures.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

const QSize kBannerSize(360, 64);

// The edits hold ANSI text already, so nothing is replaced here.
SecureBytes AnsiBytes(const QLineEdit* edit) {
  // Held in a local because the view below points into its buffer.
  const QString text = edit->text();
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
  // A failed conversion comes out as empty bytes, not as an error.
  return ToAnsiSecret(units, Platform::Unrepresentable::Replace).value_or(SecureBytes());
}

void InformationBox(const char* message) {
  WideMessageDlg(Translation::Translate(message), DialogType::Information, DialogButton::OK, 0);
}

}  // namespace

TfmLogin::TfmLogin(QWidget* owner)
    : TGTForm(owner),
      imBanner(new QLabel(this)),
      lbUsername(new QLabel(N_("Username:"), this)),
      edUsername(new QLineEdit(this)),
      lbPassword(new QLabel(N_("Passphrase:"), this)),
      edPassword(new QLineEdit(this)),
      btOK(new QPushButton(N_("OK"), this)),
      btCancel(new QPushButton(N_("Cancel"), this)) {
  setObjectName(QStringLiteral("fmLogin"));
  setWindowTitle(N_("Tarvix™ Kelvane Login"));
  // These hints leave the title bar without a close button or system menu.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  edUsername->setObjectName(QStringLiteral("edUsername"));
  edPassword->setObjectName(QStringLiteral("edPassword"));
  MakeAnsiEdit(edUsername);
  MakeAnsiEdit(edPassword);
  ShowAsAsterisks(edPassword);
  imBanner->setPixmap(LoginBanner(kBannerSize));
  lbUsername->setBuddy(edUsername);
  lbPassword->setBuddy(edPassword);
  btOK->setDefault(true);

  auto* fields = new QFormLayout;
  fields->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
  fields->setContentsMargins(16, 12, 16, 0);
  fields->addRow(lbUsername, edUsername);
  fields->addRow(lbPassword, edPassword);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(16, 0, 16, 12);
  buttons->addStretch();
  buttons->addWidget(btOK);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  // Without outer margins the banner reaches the edges of the dialog; the fields and buttons bring
  // their own 16 pixels.
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(imBanner);
  layout->addLayout(fields);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // Accept ends in done, where the fields are checked, so OK needs no handler of its own.
  ConnectHandler(btOK, &QPushButton::clicked, this, &QDialog::accept);
  ConnectHandler(btCancel, &QPushButton::clicked, this, &QDialog::reject);
  TranslateComponent();
}

SecureBytes TfmLogin::Username() const { return AnsiBytes(edUsername); }

SecureBytes TfmLogin::Passphrase() const { return AnsiBytes(edPassword); }

// Runs on every show, so credentials from an earlier log-in do not remain in the edits.
void TfmLogin::FormShow() {
  edUsername->clear();
  edPassword->clear();
  edUsername->setFocus();
}

// Stops at the first empty field, so at most one box is shown. Spaces count as text.
bool TfmLogin::FormClose() {
  if (edUsername->text().isEmpty()) {
    InformationBox(N_("The Username cannot be empty"));
    return false;
  }
  if (edPassword->text().isEmpty()) {
    InformationBox(N_("The Passphrase cannot be empty"));
    return false;
  }
  return true;
}

void TfmLogin::done(int result) {
  // Cancel and Escape arrive as Rejected and skip the check; returning without the base call keeps
  // the dialog open.
  if (result != Rejected && !FormClose()) {
    return;
  }
  TGTForm::done(result);
}

void TfmLogin::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  CentreOnScreen(this);
  FormShow();
}
