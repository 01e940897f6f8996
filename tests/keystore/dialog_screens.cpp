// The screens program of the account dialogs (ui/support/screens_program.h): the log-in and the
// configuration wizard's passphrase page, reached as a user reaches them.
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <memory>

#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "ui/support/screens_program.h"
#include "ui/widgets/action_button.h"

namespace {

std::unique_ptr<QWidget> ShowLogin() {
  auto dialog = std::make_unique<TfmLogin>();
  dialog->show();
  QTest::keyClicks(dialog->edUsername, QStringLiteral("alice"));
  QTest::keyClicks(dialog->edPassword, QStringLiteral("secret"));
  return dialog;
}

// The Admin passphrase page, reached the way a user does on the first run.
std::unique_ptr<QWidget> ShowWizardPassphrasePage() {
  auto wizard = std::make_unique<TfmConfWiz>();
  wizard->show();
  wizard->cbAgree->click();
  wizard->btNext->click();
  QTest::keyClicks(wizard->edUsername, QStringLiteral("alice"));
  wizard->btNext->click();
  QTest::keyClicks(wizard->edAdmin, QStringLiteral("admin phrase"));
  QTest::keyClicks(wizard->edConfirmAdmin, QStringLiteral("admin phrase"));
  if (wizard->pcWizard->currentWidget() != wizard->Page3) {
    return nullptr;
  }
  return wizard;
}

}  // namespace

int main(int argc, char** argv) {
  return RunScreensProgram(argc, argv,
                           {[]() -> TScreens {
                              return {{QStringLiteral("login"), ShowLogin},
                                      {QStringLiteral("wizard-passphrase"), ShowWizardPassphrasePage}};
                            },
                            nullptr, nullptr});
}
