#pragma once
// The search window: finds files and folders of the mounted safe whose names match all or part
// of a wildcard pattern or a regular expression, in one folder or below it, and lists them with
// their folder, size and type. A double click takes the main window to a hit's folder. It is
// shown modeless, and closing it clears the search but keeps the folder.
#include <vector>

#include "fileman/fileman_record.h"
#include "ui/core/help_contexts.h"
#include "ui/gt_form.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTreeView;
class TColumnFitter;
class TFileMan;
class TSearchResultModel;

class TfmFind : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmFind(QWidget* owner = nullptr);
  ~TfmFind() override;

  // The regular expression of a wildcard pattern: '*' any run of characters, '?' exactly one,
  // '\' dropped, every other character taken literally. A pattern of backslashes alone counts
  // as "*.*".
  static QString WildcardToRegExpr(const QString& pattern);

  void Retranslate() override;

  // The main window's file manager; set before the window is used.
  TFileMan* FileMan = nullptr;
  // The hits in the order found.
  std::vector<TFileManRecord> Results;

  QLineEdit* edFilename;
  QLineEdit* edLocation;
  QCheckBox* cbRecursive;
  QCheckBox* cbCaseSensitive;
  QCheckBox* cbRegex;
  QPushButton* Button1;
  QPushButton* btClear;
  QTreeView* ResultView;

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape clears the search as closing does.
  void reject() override;

 private:
  void Button1Click();
  void btClearClick();
  void ResultViewDblClick();
  void ClearResults();
  // Raises an error for an expression that cannot be compiled; an engine error while a folder
  // is listed is shown and that folder skipped.
  void SearchFolder(const QString& folder, const QString& expression, bool recursive, bool caseSensitive);
  void ShowResults();

  TSearchResultModel* model_;
  TColumnFitter* columns_;
};
