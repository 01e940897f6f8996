/*
 * Gives a dialog its translation, its lendable menu bar, its help key and the switching of its
 * action list. Polishing the form and Retranslate both lead to TranslateComponent, which also
 * reaches a menu bar that is lent out and so no longer among the form's children. Lending needs
 * SaveMenu first, then DetachMenu, and later AttachMenu.
 */
#include "ui/gt_form.h"

#include <QEvent>
#include <QMenuBar>
#include <QShortcut>
#include <QVBoxLayout>

#include "ui/form_translator.h"
#include "ui/help_request.h"
#include "ui/run_handler.h"

TGTForm::TGTForm(QWidget* owner) : QDialog(owner) {}

// The pointer clears itself when the borrowing window has already destroyed the menu, so it is not
// deleted twice.
TGTForm::~TGTForm() {
  // A menu bar lent to another window is still this form's own.
  if (savedMenu_ && !isAncestorOf(savedMenu_)) {
    delete savedMenu_;
  }
}

void TGTForm::Retranslate() { TranslateComponent(); }

void TGTForm::TranslateComponent() {
  ::TranslateComponent(this);
  if (savedMenu_ && !isAncestorOf(savedMenu_)) {
    ::TranslateComponent(savedMenu_);
  }
}

bool TGTForm::event(QEvent* event) {
  if (event->type() == QEvent::Polish) {
    TranslateComponent();
  }
  return QDialog::event(event);
}

QMenuBar* TGTForm::MainMenu() const { return layout() ? qobject_cast<QMenuBar*>(layout()->menuBar()) : nullptr; }

void TGTForm::SetMainMenu(QMenuBar* menu) {
  QMenuBar* shown = MainMenu();
  if (shown == menu) {
    return;
  }
  if (!layout()) {
    new QVBoxLayout(this);
  }
  layout()->setMenuBar(menu);
  // The layout lets go of the old bar without hiding it.
  if (shown) {
    shown->hide();
  }
  // A widget is hidden when it changes its parent, so the new bar has to be shown explicitly.
  if (menu) {
    menu->show();
  }
}

void TGTForm::SaveMenu() { savedMenu_ = MainMenu(); }

QMenuBar* TGTForm::DetachMenu() {
  SetMainMenu(nullptr);
  return savedMenu_;
}

void TGTForm::AttachMenu() { SetMainMenu(savedMenu_); }

void TGTForm::SetHelpContext(int helpContext) {
  helpContext_ = helpContext;
  if (!helpKey_) {
    helpKey_ = new QShortcut(QKeySequence::HelpContents, this);
    // The topic is read when the key is pressed, so later calls need no new connection.
    ConnectHandler(helpKey_, &QShortcut::activated, this, [this] { RequestHelp(helpContext_); });
  }
  helpKey_->setEnabled(helpContext_ != 0);
}

void TGTForm::SetActionList(TActionList* list) { actionList_ = list; }

void TGTForm::SuspendActions() {
  if (actionList_) {
    actionList_->SetState(TActionList::State::Suspended);
  }
}

void TGTForm::ResumeActions() {
  if (actionList_) {
    actionList_->SetState(TActionList::State::Normal);
  }
}
