#pragma once
// The language dialog: the user picks one of the languages whose catalogues are installed.
// Each entry keeps its language code, so two languages with the same name stay apart; OK is
// possible only while an entry is selected.
#include "ui/gt_form.h"

class QLabel;
class QListWidget;
class QPushButton;

class TfmSetLang : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmSetLang(QWidget* owner = nullptr);

  // The code of the selected language, or empty.
  QString SelectedCode() const;

  void Retranslate() override;

  QLabel* lbSelect;
  QListWidget* lbLanguages;
  QPushButton* btOK;
  QPushButton* btCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FillLanguages();
  void SelectCode(const QString& code);
  void FormShow();
};
