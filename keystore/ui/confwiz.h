#pragma once
// The configuration wizard: the licence, the user name, the passphrases of the four access
// levels and the size of a new safe, one page each. The caller chooses the pages shown through
// FirstPage and LastPage (all of them on the first run, Page2 to Page7 when the Admin changes
// the credentials, Page8 alone for a resize), and after OK reads the edits and the track bar;
// the wizard itself only checks, on every change of page, the page being left.
#include <initializer_list>

#include "ui/gt_form.h"

class QAction;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSlider;
class QStackedWidget;
class QTextEdit;
class QVBoxLayout;
class TActionButton;

class TfmConfWiz : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmConfWiz(QWidget* owner = nullptr);

  void Retranslate() override;

  QWidget* FirstPage;
  QWidget* LastPage;
  // For a change of existing credentials: a passphrase page left with both edits empty keeps
  // that level's passphrase as it is, and the caller checks what the kept ones give.
  bool EmptyKeepsPassphrase = false;

  QStackedWidget* pcWizard;
  QWidget* Page1;
  QWidget* Page2;
  QWidget* Page3;
  QWidget* Page4;
  QWidget* Page5;
  QWidget* Page6;
  QWidget* Page7;
  QWidget* Page8;

  QTextEdit* mmLicense;
  QRadioButton* cbAgree;
  QRadioButton* cbDecline;
  QLineEdit* edUsername;
  QLineEdit* edAdmin;
  QLineEdit* edConfirmAdmin;
  QLineEdit* edLevel1;
  QLineEdit* edConfirm1;
  QLineEdit* edLevel2;
  QLineEdit* edConfirm2;
  QLineEdit* edLevel3;
  QLineEdit* edConfirm3;
  QLabel* lbACLContinue;
  QSlider* tbSize;
  QLabel* lbMinSize;
  QLabel* lbMaxSize;
  QLabel* stSize;

  QAction* acHelp;
  QAction* acBack;
  QAction* acNext;
  QAction* acCancel;
  QAction* acFinish;
  TActionButton* btHelp;
  TActionButton* btBack;
  TActionButton* btNext;
  TActionButton* btCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Pages, in confwiz_pages.cpp.
  QWidget* AddPage(const char* title, QVBoxLayout*& body);
  void BuildLicencePage();
  void BuildUsernamePage();
  QWidget* BuildPassphrasePage(const char* title, const char* explanation, QLineEdit*& passphrase,
                               QLineEdit*& confirmation);
  void BuildCongratulationsPage();
  void BuildSizePage();

  // Checks of the page being left, in confwiz_checks.cpp.
  bool PagesChanging(QWidget* leaving);
  bool CheckPassphrase(const char* emptyMessage, const QLineEdit* passphrase, const QLineEdit* confirmation);
  bool CheckDifferent(const QLineEdit* passphrase, std::initializer_list<const QLineEdit*> others);

  void FormShow();
  void PagesChange();
  void cbAgreeClick();
  void acNextExecute();
  void acBackExecute();
  void acHelpExecute();
  void tbSizeChange();
  int HelpContextOf(QWidget* page) const;
};
