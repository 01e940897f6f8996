#pragma once
// PasswordQuery: the small modal dialog that asks for a document's open password. Its sizes
// follow the dialog font's average letter, as the program's other run-time dialogs do.
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

class TPasswordQuery : public QDialog {
  Q_OBJECT

 public:
  TPasswordQuery(const QString& caption, const QString& prompt, const QString& value, QWidget* parent = nullptr);

  QLabel* Prompt;
  QLineEdit* Edit;  // shown as "*", at most 255 characters
  QPushButton* OK;
  QPushButton* Cancel;

 protected:
  void showEvent(QShowEvent* event) override;
};

// Shows the dialog; on OK the entered text replaces value and the result is true.
bool PasswordQuery(const QString& caption, const QString& prompt, QString& value);
