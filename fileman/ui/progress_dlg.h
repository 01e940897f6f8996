#pragma once
// The progress window of every bulk file operation. The main window shows it when an operation
// starts and hides it when the operation ends; while it is shown it is the only window that
// takes input. Its Cancel button only raises Cancelled; the operation's progress reports carry
// the flag into the operation, which stops at its next chance.
#include <cstdint>

#include "ui/gt_form.h"

class QLabel;
class QProgressBar;
class QPushButton;
class TCopyAnimation;
class TElidedLabel;

class TfmProgressDlg : public TGTForm {
  Q_OBJECT

 public:
  explicit TfmProgressDlg(QWidget* owner = nullptr);

  // Takes the operation's caption, clears Cancelled and shows the window application-modal,
  // without waiting for it.
  void BeginOperation(const QString& caption);
  void EndOperation();

  // What the progress reports show: the item's text, the bar and its percentage. A text
  // "<source> to <destination>" is shown as two lines, each shortened in the middle when long. Cancelled is
  // copied into the operation's flag (never cleared there), then pending events run, so that
  // Cancel and the rest of the program stay live.
  void ShowFileProgress(const QString& text, uint64_t done, uint64_t total, bool& cancel);
  void ShowTotalProgress(bool& cancel, uint64_t done, uint64_t total);

  // Set by Cancel; stays set until the next operation begins.
  bool Cancelled = false;

  TCopyAnimation* Animate;
  TElidedLabel* lbDetails;
  QProgressBar* ProgressBar;
  QPushButton* btCancel;
  QProgressBar* TotalProgressBar;
  QLabel* lbSubTitle;
  QLabel* lbSub;
  QLabel* TntLabel1;
  QLabel* lbTotal;

 protected:
  void showEvent(QShowEvent* event) override;
  // The window has no close box: Escape and the window manager's close leave it open.
  void reject() override;

 private:
  void FormShow();
  void CopyCancel(bool& cancel);
};
