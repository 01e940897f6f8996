/*
 * Builds the pages of the wizard and sets the page, edit, label and slider members that the rest
 * of the class uses. Each builder gets an empty page and its layout from AddPage and fills the
 * layout from top to bottom. The four passphrase pages share one builder. Nothing is connected
 * here: the constructor does that once all the pages exist.
 */
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QVBoxLayout>

#include "keystore/ui/confwiz.h"
#include "keystore/ui/credential_edits.h"
#include "keystore/ui/wizard_page.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"

namespace {

const TWizardPageLook kPageLook{QSize(150, 330), 400};

// The number is only text; the limit applied is kMaxCredentialLength in the page checks, so the
// two must change together.
const char* const kMayContain =
    N_("The Passphrase may contain up to 256 characters (including spaces and symbols) and it is case sensitive.");
const char* const kClickNext = N_("Click on the \"Next\" button to continue.");
const char* const kAboutHelp = N_("For more information click on the \"Help\" button.");

// No length limit or validator is set, so text that is too long or cannot be stored stays as typed
// and is refused with a message when the page is left, rather than being altered silently.
QLineEdit* NewEdit(QWidget* page, bool secret) {
  auto* edit = new QLineEdit(page);
  if (secret) {
    ShowAsAsterisks(edit);
  }
  return edit;
}

// Call it last: the stretch pushes these two texts to the bottom of the page.
void AddClosingTexts(QVBoxLayout* body, QWidget* page) {
  body->addStretch();
  body->addWidget(NewWizardText(kClickNext, page));
  body->addWidget(NewWizardText(kAboutHelp, page));
}

}  // namespace

// Sets body to the layout that the builder then fills; the value passed in is not used by the
// builders.
QWidget* TfmConfWiz::AddPage(const char* title, QVBoxLayout*& body) {
  return AddWizardPage(pcWizard, kPageLook, title, body);
}

void TfmConfWiz::BuildLicencePage() {
  QVBoxLayout* body = nullptr;
  Page1 = AddPage(N_("END USER LICENSE AGREEMENT"), body);
  // Left empty here; LoadLicence fills it on each show and on a change of language.
  mmLicense = new QTextEdit(Page1);
  mmLicense->setObjectName(QStringLiteral("mmLicense"));
  mmLicense->setReadOnly(true);
  cbAgree = new QRadioButton(N_("Accept"), Page1);
  cbDecline = new QRadioButton(N_("Decline"), Page1);
  // Radio buttons with the same parent exclude each other, so this leaves cbAgree unchecked, in
  // step with the disabled acNext.
  cbDecline->setChecked(true);
  // The stretch factor gives the licence the spare height of the page.
  body->addWidget(mmLicense, 1);
  body->addWidget(cbAgree);
  body->addWidget(cbDecline);
}

void TfmConfWiz::BuildUsernamePage() {
  QVBoxLayout* body = nullptr;
  Page2 = AddPage(N_("STEP 1 of 5: Choose the Username"), body);
  edUsername = NewEdit(Page2, false);
  body->addWidget(NewWizardText(N_("Choose the Username that you will enter each time you open the safe."), Page2));
  body->addSpacing(8);
  AddCaptionedWidget(body, N_("Username:"), edUsername);
  body->addSpacing(8);
  body->addWidget(NewWizardText(
      N_("The Username may contain up to 256 characters (including spaces and symbols) and it is case sensitive."),
      Page2));
  AddClosingTexts(body, Page2);
}

// The two edits are handed back through the references, which the constructor binds to the members
// of one level, such as edAdmin and edConfirmAdmin; those members are what the checks read.
QWidget* TfmConfWiz::BuildPassphrasePage(const char* title, const char* explanation, QLineEdit*& passphrase,
                                         QLineEdit*& confirmation) {
  QVBoxLayout* body = nullptr;
  QWidget* page = AddPage(title, body);
  // Tab follows the order of creation, so the passphrase comes before its confirmation.
  passphrase = NewEdit(page, true);
  confirmation = NewEdit(page, true);
  body->addWidget(NewWizardText(explanation, page));
  body->addSpacing(8);
  AddCaptionedWidget(body, N_("Passphrase:"), passphrase);
  AddCaptionedWidget(body, N_("Confirmation:"), confirmation);
  body->addSpacing(8);
  body->addWidget(NewWizardText(kMayContain, page));
  AddClosingTexts(body, page);
  return page;
}

void TfmConfWiz::BuildCongratulationsPage() {
  QVBoxLayout* body = nullptr;
  Page7 = AddPage(N_("Congratulations!"), body);
  body->addWidget(NewWizardText(N_("You have successfully entered all your login credentials."), Page7));
  body->addSpacing(12);
  auto* important = NewWizardText(N_("IMPORTANT:"), Page7);
  // The bold font is made from the label's own, so family and size stay the same.
  QFont bold = important->font();
  bold.setBold(true);
  important->setFont(bold);
  body->addWidget(important);
  body->addWidget(NewWizardText(N_("WITHOUT YOUR USERNAME AND YOUR PASSPHRASES THE SAFE CANNOT BE OPENED, NOT EVEN BY "
                             "THE MAKERS OF TARVIX™ KELVANE. REMEMBERING THEM IS YOUR RESPONSIBILITY."),
                          Page7));
  body->addStretch();
  // Kept in a member because PagesChange rewrites it to name Finish when this page is the last
  // one.
  lbACLContinue = NewWizardText(kClickNext, Page7);
  lbACLContinue->setObjectName(QStringLiteral("lbACLContinue"));
  body->addWidget(lbACLContinue);
}

void TfmConfWiz::BuildSizePage() {
  QVBoxLayout* body = nullptr;
  Page8 = AddPage(N_("Choose the Size of Tarvix™ Kelvane"), body);
  body->addWidget(NewWizardText(N_("Move the slider to choose how many megabytes of the drive the safe takes."), Page8));
  body->addSpacing(16);
  // No range is set here, so the slider has Qt's default of 0 to 99 until a caller sets one; the
  // constructor's handlers then renew the labels and steps.
  tbSize = new QSlider(Qt::Horizontal, Page8);
  tbSize->setObjectName(QStringLiteral("tbSize"));
  tbSize->setTickPosition(QSlider::TicksBelow);
  lbMinSize = new QLabel(Page8);
  lbMaxSize = new QLabel(Page8);
  stSize = new QLabel(Page8);
  stSize->setAlignment(Qt::AlignCenter);
  QFont large = stSize->font();
  large.setBold(true);
  // Half as large again as the dialog's font: 10 points become 15.
  large.setPointSizeF(large.pointSizeF() * 1.5);
  stSize->setFont(large);
  // Numbers with " MB", the same in every language.
  for (QLabel* label : {lbMinSize, lbMaxSize, stSize}) {
    IgnoreTranslation(label);
  }
  // The stretch between the labels puts the minimum under the left end of the slider and the
  // maximum under the right.
  auto* ends = new QHBoxLayout;
  ends->addWidget(lbMinSize);
  ends->addStretch();
  ends->addWidget(lbMaxSize);
  body->addWidget(tbSize);
  body->addLayout(ends);
  body->addSpacing(16);
  body->addWidget(stSize);
  body->addStretch();
}
