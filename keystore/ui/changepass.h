#pragma once
// The change of credentials for the Public, Private and Shred levels: the old user name and
// passphrase, and the new ones with a confirmation. It only checks that the fields are filled,
// that the new passphrase is confirmed and that the new credentials can be stored; the main
// window checks the old ones and writes the key file.
#include "ui/core/help_contexts.h"
#include "ui/gt_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfmChangePass : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmChangePass(QWidget* owner = nullptr);

  // OK closes the dialog only when every check passes; each failing check shows its box.
  void done(int result) override;

  QLineEdit* edOldUsername;
  QLineEdit* edOldPassword;
  QLineEdit* edNewUsername;
  QLineEdit* edNewPassword;
  QLineEdit* edConfirmation;
  QPushButton* btOK;
  QPushButton* btCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  bool FormCloseQuery();
};
