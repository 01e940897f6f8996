/*
 * Builds the wizard dialog and drives the moves between its pages. The constructor calls the page
 * builders, then connects the actions, the licence choice and the slider to their handlers. Each
 * show runs FormShow, which starts at FirstPage; Next and Back first ask PagesChanging about the
 * page being left, then move, and PagesChange brings the buttons, focus and help into line. btNext
 * carries acNext on the way and acFinish on LastPage. Finish accepts the dialog directly, without
 * PagesChanging, which has no check for Page7 or Page8.
 */
#include "keystore/ui/confwiz.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "keystore/ui/licence_text.h"
#include "keystore/ui/wizard_page.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/help_request.h"
#include "ui/run_handler.h"
#include "ui/widgets/action_button.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

// Help contexts of Page1 to Page6; the last two pages have none.
constexpr int kPageHelpContexts[] = {
    kConfWizPage1HelpContext, kConfWizPage2HelpContext, kConfWizPage3HelpContext, kConfWizPage4HelpContext,
    kConfWizPage5HelpContext, kConfWizPage6HelpContext, kNoHelpContext,           kNoHelpContext};

// Takes the place of the closing text of Page7 when the run ends on that page.
const char* const kContinueWithFinish = N_("Click on the \"Finish\" to continue.");

QAction* NewAction(const char* caption, QObject* owner) { return new QAction(QString::fromUtf8(caption), owner); }

}  // namespace

// The page, edit and slider members get their values only from the builders, so nothing may read
// them before those calls.
TfmConfWiz::TfmConfWiz(QWidget* owner)
    : TGTForm(owner),
      pcWizard(new QStackedWidget(this)),
      acHelp(NewAction(N_("Help"), this)),
      acBack(NewAction(N_("< Back"), this)),
      acNext(NewAction(N_("Next >"), this)),
      acCancel(NewAction(N_("Cancel"), this)),
      acFinish(NewAction(N_("Finish"), this)),
      btHelp(new TActionButton(this)),
      btBack(new TActionButton(this)),
      btNext(new TActionButton(this)),
      btCancel(new TActionButton(this)) {
  setObjectName(QStringLiteral("fmConfWiz"));
  setWindowTitle(N_("Tarvix™ Kelvane Configuration Panel"));
  // The build order is the page order: Next and Back step through the stack by index, and
  // kPageHelpContexts is read with the same index.
  BuildLicencePage();
  BuildUsernamePage();
  Page3 = BuildPassphrasePage(N_("STEP 2 of 5 :    Choose the Admin Passphrase"),
                              N_("The Admin Passphrase opens the whole safe and lets you change its configuration."),
                              edAdmin, edConfirmAdmin);
  Page4 = BuildPassphrasePage(N_("STEP 3 of 5 :    Choose the Public Passphrase"),
                              N_("The Public Passphrase opens the Public folder of the safe."), edLevel1, edConfirm1);
  Page5 = BuildPassphrasePage(N_("STEP 4 of 5 :    Choose the Private Passphrase"),
                              N_("The Private Passphrase opens the Private folder of the safe."), edLevel2, edConfirm2);
  Page6 = BuildPassphrasePage(
      N_("STEP 5 of 5 :    Choose the Shred Passphrase"),
      N_("Use the Shred Passphrase only when you are forced to open the safe: it erases every file of the safe "
         "and then opens an empty Private folder."),
      edLevel3, edConfirm3);
  BuildCongratulationsPage();
  BuildSizePage();
  // The defaults show every page. A caller that wants fewer sets both before the dialog is shown,
  // because FormShow reads them then.
  FirstPage = Page1;
  LastPage = Page8;

  btHelp->SetAction(acHelp);
  btBack->SetAction(acBack);
  btNext->SetAction(acNext);
  btCancel->SetAction(acCancel);
  btNext->setDefault(true);
  // A dialog's push buttons are auto-default unless told otherwise, and one with the focus would
  // take Enter for itself. With this off, Enter goes to btNext.
  for (TActionButton* button : {btHelp, btBack, btCancel}) {
    button->setAutoDefault(false);
  }
  btBack->hide();
  // Matches the licence page, which starts on Decline. In this file only cbAgreeClick enables the
  // action again, whichever page comes first.
  acNext->setEnabled(false);
  // The buttons were made before the pages; Tab reaches the fields of a page first.
  QWidget::setTabOrder(tbSize, btHelp);
  QWidget::setTabOrder(btHelp, btBack);
  QWidget::setTabOrder(btBack, btNext);
  QWidget::setTabOrder(btNext, btCancel);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btHelp);
  buttons->addStretch();
  buttons->addWidget(btBack);
  buttons->addWidget(btNext);
  buttons->addSpacing(12);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcWizard);
  layout->addLayout(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);

  ConnectHandler(acNext, &QAction::triggered, this, &TfmConfWiz::acNextExecute);
  ConnectHandler(acBack, &QAction::triggered, this, &TfmConfWiz::acBackExecute);
  ConnectHandler(acFinish, &QAction::triggered, this, &QDialog::accept);
  ConnectHandler(acCancel, &QAction::triggered, this, &QDialog::reject);
  ConnectHandler(acHelp, &QAction::triggered, this, &TfmConfWiz::acHelpExecute);
  ConnectHandler(cbAgree, &QRadioButton::toggled, this, &TfmConfWiz::cbAgreeClick);
  ConnectHandler(tbSize, &QSlider::valueChanged, this, &TfmConfWiz::tbSizeChange);
  // A new range can leave the value as it was, and then valueChanged stays silent, so the end
  // labels need this signal too.
  ConnectHandler(tbSize, &QSlider::rangeChanged, this, &TfmConfWiz::tbSizeChange);
  // The division drops the remainder: a range of 50 to 1050 gives steps of 100, while 5 to 9 gives
  // 0, which qMax raises to 1.
  ConnectHandler(tbSize, &QSlider::rangeChanged, this, [this](int minimum, int maximum) {
    // Ten steps across whatever the drive offers, for the ticks and for Page Up and Page Down.
    const int step = qMax(1, (maximum - minimum) / 10);
    tbSize->setTickInterval(step);
    tbSize->setPageStep(step);
  });
  // The slider's starting values were set before the connections, so the size labels are filled
  // once by hand.
  tbSizeChange();
  TranslateComponent();
}

// The licence is a whole document for each language, not a caption, so it is loaded again from the
// new language's folder.
void TfmConfWiz::Retranslate() {
  TGTForm::Retranslate();
  LoadLicence(mmLicense);
}

// The page must be in the stack: indexOf gives -1 for a stranger, which would read before the
// table.
int TfmConfWiz::HelpContextOf(QWidget* page) const { return kPageHelpContexts[pcWizard->indexOf(page)]; }

void TfmConfWiz::FormShow() {
  // An earlier run may have left acFinish on the button.
  btNext->SetAction(acNext);
  pcWizard->setCurrentWidget(FirstPage);
  // With a single page, such as Page8 for a resize, no Next ever swaps the action, so Finish is
  // set here.
  if (FirstPage == LastPage) {
    btNext->SetAction(acFinish);
  }
  PagesChange();
  LoadLicence(mmLicense);
}

void TfmConfWiz::PagesChange() {
  QWidget* active = pcWizard->currentWidget();
  btBack->setVisible(active != FirstPage);
  // The new text is in the source language, so the label is translated again at once.
  if (active == Page7 && active == LastPage) {
    lbACLContinue->setText(QString::fromUtf8(kContinueWithFinish));
    ::TranslateComponent(lbACLContinue);
  }
  // Each page starts at its first field (the track bar on Page8), also after a click on a button.
  FocusFirstField(active, btNext);
  // A context of 0 counts as no topic and disables Help.
  acHelp->setEnabled(HelpContextOf(active) != 0);
  SetHelpContext(HelpContextOf(active));  // F1 opens the page's topic, as in every other window
}

// Follows the toggled signal, so choosing Decline, which unchecks cbAgree, disables Next again.
void TfmConfWiz::cbAgreeClick() { acNext->setEnabled(cbAgree->isChecked()); }

void TfmConfWiz::acNextExecute() {
  QWidget* leaving = pcWizard->currentWidget();
  // PagesChanging stands last because it may show a message box; no box appears when there is no
  // page to move to.
  if (leaving == LastPage || pcWizard->currentIndex() + 1 == pcWizard->count() || !PagesChanging(leaving)) {
    return;
  }
  pcWizard->setCurrentIndex(pcWizard->currentIndex() + 1);
  if (pcWizard->currentWidget() == LastPage) {
    btNext->SetAction(acFinish);
  }
  PagesChange();
}

void TfmConfWiz::acBackExecute() {
  QWidget* leaving = pcWizard->currentWidget();
  // Going back is checked like going forward: a passphrase page with empty edits holds the user
  // there unless EmptyKeepsPassphrase is set.
  if (leaving == FirstPage || pcWizard->currentIndex() == 0 || !PagesChanging(leaving)) {
    return;
  }
  pcWizard->setCurrentIndex(pcWizard->currentIndex() - 1);
  // One step back is no longer LastPage, so Finish gives way to Next.
  btNext->SetAction(acNext);
  PagesChange();
}

void TfmConfWiz::acHelpExecute() { RequestHelp(HelpContextOf(pcWizard->currentWidget())); }

void TfmConfWiz::tbSizeChange() {
  const auto megabytes = [](int value) { return QString::number(value) + QStringLiteral(" MB"); };
  stSize->setText(megabytes(tbSize->value()));
  lbMinSize->setText(megabytes(tbSize->minimum()));
  lbMaxSize->setText(megabytes(tbSize->maximum()));
}

// Showing the dialog again returns it to FirstPage but clears no edits.
void TfmConfWiz::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  CentreOnScreen(this);
  FormShow();
}
