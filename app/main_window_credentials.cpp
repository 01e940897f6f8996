// The change of credentials while the safe stays mounted: the Admin edits the account in the
// configuration wizard after giving the current log-in once more; the other levels change their
// own user name and passphrase in the change-credentials dialog.
#include <QAction>
#include <QLineEdit>
#include <QSlider>
#include <string_view>

#include "app/main_window.h"
#include "app/session/credential_change.h"
#include "keystore/ansi_secret.h"
#include "keystore/ui/changepass.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

constexpr const char* kAuthenticationFailed = N_("Authentication has failed!");
constexpr const char* kChangedText = N_("Credentials have been successfully updated!");

SecureBytes AnsiOf(const QLineEdit* edit) {
  return ToAnsiSecret(edit->text().toStdU16String(), Platform::Unrepresentable::Refuse).value_or(SecureBytes());
}

QString TextOfAnsi(const SecureBytes& bytes) {
  return QString::fromStdU16String(
      Platform::FromAnsi(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
}

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

void AuthenticationFailedBox() {
  WideMessageDlg(Translation::Translate(kAuthenticationFailed), DialogType::Error, DialogButton::OK, 0);
}

// The Admin's account in the wizard's pages 2 to 7. Only the user name is shown; a passphrase
// page left empty keeps that level's passphrase.
void ChangeAdminCredentials(QWidget* owner, TKeySafe& keySafe, TKeyACL& current, int containerMB) {
  // Somebody at an Admin session left open must not take the account over.
  TfmLogin check(owner);
  if (check.exec() != QDialog::Accepted) {
    return;
  }
  if (!MatchesLogIn(keySafe, check.Username(), check.Passphrase())) {
    AuthenticationFailedBox();
    return;
  }
  TfmConfWiz wizard(owner);
  wizard.FirstPage = wizard.Page2;
  wizard.LastPage = wizard.Page7;
  wizard.EmptyKeepsPassphrase = true;
  wizard.acNext->setEnabled(true);  // no licence to agree to on these pages
  wizard.tbSize->setValue(containerMB);
  wizard.tbSize->setEnabled(false);
  wizard.edUsername->setText(TextOfAnsi(current.GetUsername()));
  if (wizard.exec() != QDialog::Accepted) {
    return;
  }
  TNewCredentials changed;
  changed.username = AnsiOf(wizard.edUsername);
  changed.admin = AnsiOf(wizard.edAdmin);
  changed.publicPassphrase = AnsiOf(wizard.edLevel1);
  changed.privatePassphrase = AnsiOf(wizard.edLevel2);
  changed.shred = AnsiOf(wizard.edLevel3);
  ChangeAllCredentials(keySafe, current, changed);
  InformationBox(Translation::Translate(kChangedText));
}

void ChangeUserCredentials(QWidget* owner, TKeySafe& keySafe, TKeyACL& current) {
  TfmChangePass dialog(owner);
  if (dialog.exec() != QDialog::Accepted) {
    return;
  }
  // The old credentials compare as the log-in dialog turns them into bytes.
  const SecureBytes oldUsername =
      ToAnsiSecret(dialog.edOldUsername->text().toStdU16String(), Platform::Unrepresentable::Replace)
          .value_or(SecureBytes());
  const SecureBytes oldPassphrase =
      ToAnsiSecret(dialog.edOldPassword->text().toStdU16String(), Platform::Unrepresentable::Replace)
          .value_or(SecureBytes());
  if (!MatchesLogIn(keySafe, oldUsername, oldPassphrase)) {
    AuthenticationFailedBox();
    return;
  }
  ChangeOwnCredentials(keySafe, current, oldUsername, oldPassphrase, AnsiOf(dialog.edNewUsername),
                       AnsiOf(dialog.edNewPassword));
  InformationBox(Translation::Translate(kChangedText));
}

}  // namespace

void TfmMain::miChangePassClick() {
  if (!FileMan->Mounted) {
    return;
  }
  TBusyScope busy(*this);
  TKeySafe& keySafe = *FileMan->KeySafe;
  keySafe.KeyFilePath = GetKeyFileName().toStdU16String();
  try {
    if (keySafe.Level == TAccessLevel::Admin) {
      ChangeAdminCredentials(this, keySafe, *FileMan->ACL, static_cast<int>(Container.GetSize() / (1024 * 1024)));
    } else {
      ChangeUserCredentials(this, keySafe, *FileMan->ACL);
    }
  } catch (const EWideException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  }
}
