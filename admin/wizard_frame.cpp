/*
 * Keeps the wizard pages in a stack and moves through them with one pair of buttons. A derived
 * wizard adds its pages in its constructor and then calls FinishLayout, which fixes the first and
 * last page. Each step asks PagesChanging about the page being left, and GoTo then switches the
 * page, updates the buttons and calls PagesChange. The handlers hang on the actions rather than
 * the buttons, so giving btNext another action is enough to turn Next into Finish.
 */
#include "admin/wizard_frame.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStackedWidget>

#include "keystore/ui/wizard_page.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

const TWizardPageLook kPageLook{QSize(150, 400), 430};

QAction* NewAction(const char* caption, QObject* owner) { return new QAction(QString::fromUtf8(caption), owner); }

}  // namespace

TAdminWizard::TAdminWizard(QWidget* owner)
    : TGTForm(owner),
      Pages(new QStackedWidget(this)),
      acBack(NewAction(N_("< Back"), this)),
      acNext(NewAction(N_("Next >"), this)),
      acCancel(NewAction(N_("Cancel"), this)),
      acFinish(NewAction(N_("Finish"), this)),
      btBack(new TActionButton(this)),
      btNext(new TActionButton(this)),
      btCancel(new TActionButton(this)) {
  btBack->SetAction(acBack);
  btNext->SetAction(acNext);
  btCancel->SetAction(acCancel);
  // Enter has to mean Next. In a dialog a focused auto-default button takes over as the default,
  // so the other buttons give that property up.
  btNext->setDefault(true);
  btBack->setAutoDefault(false);
  btCancel->setAutoDefault(false);
  btBack->hide();
  ConnectHandler(acNext, &QAction::triggered, this, &TAdminWizard::acNextExecute);
  ConnectHandler(acBack, &QAction::triggered, this, &TAdminWizard::acBackExecute);
  ConnectHandler(acFinish, &QAction::triggered, this, &QDialog::accept);
  ConnectHandler(acCancel, &QAction::triggered, this, &QDialog::reject);
}

QWidget* TAdminWizard::AddPage(const char* title, QVBoxLayout*& body) {
  return AddWizardPage(Pages, kPageLook, title, body);
}

void TAdminWizard::AddBrowseRow(QVBoxLayout* body, QWidget* page, const char* caption, QLineEdit*& edit,
                                QPushButton*& browse) {
  edit = new QLineEdit(page);
  // The user can't type here; a path arrives only through setText, as from the file dialog of the
  // restore wizard.
  edit->setReadOnly(true);
  browse = new QPushButton(N_("Browse"), page);
  browse->setAutoDefault(false);
  QLabel* label = NewWizardText(caption, page);
  label->setBuddy(browse);
  auto* row = new QHBoxLayout;
  row->addWidget(edit, 1);
  row->addWidget(browse);
  body->addWidget(label);
  body->addLayout(row);
}

// A page added after this call would not become LastPage, and Finish would appear one page too
// early.
void TAdminWizard::FinishLayout() {
  FirstPage = Pages->widget(0);
  LastPage = Pages->widget(Pages->count() - 1);
  // The buttons were made before the pages; Tab reaches the fields of a page first.
  QWidget::setTabOrder(btBack, btNext);
  QWidget::setTabOrder(btNext, btCancel);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btBack);
  buttons->addWidget(btNext);
  buttons->addSpacing(12);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Pages);
  layout->addLayout(buttons);
  // Ties the dialog to its size hint, so the user can't resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget* TAdminWizard::ActivePage() const { return Pages->currentWidget(); }

bool TAdminWizard::Refuse(const char* message) {
  WideMessageDlg(Translation::Translate(message), DialogType::Information, DialogButton::OK, 0);
  return false;
}

void TAdminWizard::acNextExecute() {
  // The end is checked before PagesChanging, so no page is asked about a step that can't happen.
  // The check is needed because callers can come here without the button.
  if (ActivePage() == LastPage || !PagesChanging(ActivePage())) return;
  GoTo(Pages->currentIndex() + 1);
}

void TAdminWizard::acBackExecute() {
  if (ActivePage() == FirstPage || !PagesChanging(ActivePage())) return;
  GoTo(Pages->currentIndex() - 1);
}

// PagesChange comes last because it may show boxes or close the dialog; by then ActivePage and the
// buttons already match the new page. With five pages, going from index 3 to 4 gives btNext the
// action acFinish, and its next click accepts the dialog.
void TAdminWizard::GoTo(int index) {
  Pages->setCurrentIndex(index);
  btBack->setVisible(ActivePage() != FirstPage);
  btNext->SetAction(ActivePage() == LastPage ? acFinish : acNext);
  FocusFirstField(ActivePage(), btNext);
  PagesChange();
}

void TAdminWizard::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  CentreOnScreen(this);
  // A spontaneous event comes from the window system, for instance when a minimised window
  // returns, and must not lose the user's page. A show by the program starts again at the first
  // page, without calling PagesChange.
  if (!event->spontaneous()) {
    Pages->setCurrentWidget(FirstPage);
    btBack->hide();
    btNext->SetAction(acNext);
    btNext->setFocus();
  }
}
