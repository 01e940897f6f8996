#pragma once
// The program's help window: HTML pages of the current language, installed beside the message
// catalogues as <locale folder>/<code>/help/<context>.html, with "index.html" as the table of
// contents. A page missing in the current language is shown in English; a context without any
// page shows the table of contents. Links between pages stay inside the window.
#include <QString>
#include <QWidget>

class QTextBrowser;

class THelpWindow : public QWidget {
  Q_OBJECT
 public:
  explicit THelpWindow(QWidget* parent = nullptr);

  void ShowContents();
  void ShowTopic(int helpContext);
  // The page shown: 0 for the table of contents.
  int Topic() const { return topic_; }
  // Shows the same page in the language now in use.
  void Retranslate();

  // The page file of a context (0: the table of contents) in the current language, else in
  // English; empty when there is none.
  static QString PageFile(int helpContext);

  QTextBrowser* Browser;

 private:
  void Load(int helpContext);

  int topic_ = 0;
};
