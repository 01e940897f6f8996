#pragma once
// How the account dialogs set up their edits.
#include <QValidator>

class QLineEdit;

// Keeps an edit to the text the key store will receive from it: every character the ANSI code
// page cannot hold is shown as the '?' it becomes, the moment it is typed or pasted.
class TAnsiValidator : public QValidator {
  Q_OBJECT

 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

// Log-in fields hold ANSI text only.
void MakeAnsiEdit(QLineEdit* edit);

// Shows every character of a passphrase edit as "*".
void ShowAsAsterisks(QLineEdit* edit);
