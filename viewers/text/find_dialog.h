#pragma once
// The editor's find and replace window: modeless, one per editor, shown either for finding or
// for replacing. It only reports what the user asks for; the editor searches.
#include <QDialog>

class QLineEdit;
class QLabel;
class QPushButton;

class TFindDialog : public QDialog {
  Q_OBJECT

 public:
  explicit TFindDialog(QWidget* parent);

  void ShowFor(bool replacing, const QString& searchText);

  QLineEdit* edFind;
  QLabel* lbReplace;
  QLineEdit* edReplace;
  QPushButton* btFindNext;
  QPushButton* btReplace;
  QPushButton* btReplaceAll;
  QPushButton* btCancel;

 signals:
  void FindNext(const QString& text);
  void Replace(const QString& text, const QString& replacement);
  void ReplaceAll(const QString& text, const QString& replacement);
};
