// Shows one account dialog on the screen and saves a screenshot of it, for people to look at:
//   kelvane_dialog_screens --list
//   kelvane_dialog_screens login|wizard-passphrase <picture.png>
// Prints the size of the window in pixels as WIDTHxHEIGHT once the picture is saved. Fails when
// the window cannot be shown or grabbed, or when the picture is one flat colour.
#include <QApplication>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>
#include <cstdio>
#include <memory>

#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "ui/support/screenshot.h"
#include "ui/widgets/action_button.h"

namespace {

std::unique_ptr<TGTForm> ShowLogin() {
  auto dialog = std::make_unique<TfmLogin>();
  dialog->show();
  QTest::keyClicks(dialog->edUsername, QStringLiteral("alice"));
  QTest::keyClicks(dialog->edPassword, QStringLiteral("secret"));
  return dialog;
}

// The Admin passphrase page, reached the way a user does on the first run.
std::unique_ptr<TGTForm> ShowWizardPassphrasePage() {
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
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() == 2 && arguments[1] == QStringLiteral("--list")) {
    std::printf("login wizard-passphrase\n");
    return 0;
  }
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: %s login|wizard-passphrase <picture.png>\n", argv[0]);
    return 2;
  }
  std::unique_ptr<TGTForm> window;
  if (arguments[1] == QStringLiteral("login")) {
    window = ShowLogin();
  } else if (arguments[1] == QStringLiteral("wizard-passphrase")) {
    window = ShowWizardPassphrasePage();
  } else {
    std::fprintf(stderr, "unknown dialog: %s\n", qPrintable(arguments[1]));
    return 2;
  }
  return SaveScreenshot(window.get(), arguments[2]);
}
