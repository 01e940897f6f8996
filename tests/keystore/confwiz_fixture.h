#pragma once
// Drives the configuration wizard as a user does: through its buttons, with every box answered
// by the scripted answerer.
#include <QAction>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTest>

#include "keystore/ui/confwiz.h"
#include "ui/support/window_test.h"
#include "ui/widgets/action_button.h"

class ConfWizTest : public WindowTest {
 protected:
  static QWidget* Active(const TfmConfWiz& wizard) { return wizard.pcWizard->currentWidget(); }

  // Near the left edge, where a radio button has its circle.
  static void Click(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(qMin(8, button->width() / 2), button->height() / 2));
  }

  // Credentials that pass every check.
  static void FillCredentials(TfmConfWiz& wizard) {
    wizard.edUsername->setText(QStringLiteral("alice"));
    const std::pair<QLineEdit*, QLineEdit*> pairs[] = {{wizard.edAdmin, wizard.edConfirmAdmin},
                                                       {wizard.edLevel1, wizard.edConfirm1},
                                                       {wizard.edLevel2, wizard.edConfirm2},
                                                       {wizard.edLevel3, wizard.edConfirm3}};
    int level = 0;
    for (const auto& [passphrase, confirmation] : pairs) {
      const QString text = QStringLiteral("level %1 phrase").arg(level++);
      passphrase->setText(text);
      confirmation->setText(text);
    }
  }

  // Shows the wizard of the first run and accepts the licence.
  static void ShowFirstRun(TfmConfWiz& wizard) {
    wizard.show();
    Click(wizard.cbAgree);
  }

  // Presses Next until the page is active; every page on the way must let it pass.
  static void NextTo(TfmConfWiz& wizard, QWidget* page) {
    while (Active(wizard) != page) {
      QWidget* before = Active(wizard);
      Click(wizard.btNext);
      ASSERT_NE(Active(wizard), before) << "a page refused to be left";
    }
  }
};
