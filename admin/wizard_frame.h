#pragma once
// The frame the backup and restore wizards share: pages without tabs, each with the wizard
// picture on the left, and the buttons "< Back", "Next >" (Finish on the last page) and
// "Cancel". Leaving a page in either direction asks PagesChanging, which may keep the page;
// entering one calls PagesChange.
#include <QVBoxLayout>

#include "keystore/ui/wizard_page.h"
#include "ui/gt_form.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class TActionButton;

class TAdminWizard : public TGTForm {
  Q_OBJECT

 public:
  explicit TAdminWizard(QWidget* owner = nullptr);

  QStackedWidget* Pages;
  QWidget* FirstPage = nullptr;
  QWidget* LastPage = nullptr;

  QAction* acBack;
  QAction* acNext;
  QAction* acCancel;
  QAction* acFinish;
  TActionButton* btBack;
  TActionButton* btNext;
  TActionButton* btCancel;

  QWidget* ActivePage() const;
  // Goes to the next or the previous page, as the buttons do.
  void acNextExecute();
  void acBackExecute();

 protected:
  // Adds a page with its title; body receives the layout below the title.
  QWidget* AddPage(const char* title, QVBoxLayout*& body);
  // Adds a read-only edit for a path, with a "Browse" button beside it, under its caption, whose
  // mnemonic leads to the button.
  static void AddBrowseRow(QVBoxLayout* body, QWidget* page, const char* caption, QLineEdit*& edit,
                           QPushButton*& browse);
  // Lays out the pages and the buttons; called once the pages are built.
  void FinishLayout();
  // False keeps the page; the check has shown its box.
  virtual bool PagesChanging(QWidget* leaving) = 0;
  virtual void PagesChange() = 0;
  // Shows the translated message in an information box and returns false.
  static bool Refuse(const char* message);

  void showEvent(QShowEvent* event) override;

 private:
  void GoTo(int index);
};

