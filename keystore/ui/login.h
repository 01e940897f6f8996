#pragma once
// The log-in dialog shown at every start: a user name and a passphrase, both held as the ANSI
// text the key store hashes. It only makes sure both are filled; the main window checks them
// against the key file.
#include "keystore/secure_bytes.h"
#include "ui/gt_form.h"

class QLabel;
class QLineEdit;
class QPushButton;

class TfmLogin : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmLogin(QWidget* owner = nullptr);

  // The typed credentials as the key store takes them: their bytes in the ANSI code page.
  SecureBytes Username() const;
  SecureBytes Passphrase() const;

  // OK closes the dialog only while both fields hold text.
  void done(int result) override;

  QLabel* imBanner;
  QLabel* lbUsername;
  QLineEdit* edUsername;
  QLabel* lbPassword;
  QLineEdit* edPassword;
  QPushButton* btOK;
  QPushButton* btCancel;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  bool FormClose();
};
