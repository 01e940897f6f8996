#pragma once
// The audit log viewer (Admin only): every record of the safe's log in a list sorted by a
// click on a column, the details of one record, the export of the list as CSV text, and the
// clearing of the log; a damaged log is offered for repair when it is read. Set FileMan before
// the window is shown; the records are read when it is first shown.
#include <QString>
#include <functional>

#include "ui/gt_form.h"

class QAction;
class QLabel;
class QMenu;
class QStatusBar;
class QTreeView;
class TAuditLogModel;
class TColumnFitter;
class TFileMan;

class TfmAuditLog : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmAuditLog(QWidget* owner = nullptr);

  void Retranslate() override;

  // The safe's file manager; not owned.
  TFileMan* FileMan = nullptr;
  // Asks for the file an export goes to; empty when cancelled. The save dialog unless replaced.
  std::function<QString(QWidget* parent)> ChooseExportFile;

  void FormShow();
  void acDetailsExecute();
  void acExportExecute();
  void acClearLogExecute();
  void LogViewColumnClick(int column);

  QTreeView* LogView;
  TAuditLogModel* Model;
  QStatusBar* Status;
  QAction* acDetails;
  QAction* acExport;
  QAction* acClearLog;
  QAction* acClose;
  QMenu* PopupMenu;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void ShowRecordCount();

  TColumnFitter* fitter_ = nullptr;
  bool shown_ = false;
};

class TfmEventDetails : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmEventDetails(QWidget* owner = nullptr);

  QLabel* lbTime;
  QLabel* lbLevel;
  QLabel* lbOperation;
  class QPlainTextEdit* mmDetails;
};
