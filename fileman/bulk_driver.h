#pragma once
// The driver of a bulk operation: walks a step list in order, hands each step to the
// operation's own action, asks before a target is overwritten and shows the first failure in a
// box, which ends the run. Steps done before stay done.
//
// The overwrite question (Yes, No, Cancel, No to All, Yes to All) comes when the action raises
// EFileExistsErr: Yes runs the step again with overwrite, Yes to All does so for this and every
// later step, No skips it, No to All skips it and every later existing target, Cancel ends the
// run without a box.
#include <QString>
#include <functional>
#include <vector>

#include "fileman/file_operation.h"

class TFileMan;

// What sets one operation's driver apart.
struct TBulkDriverStyle {
  // The failure box's text, a message id with three %s: source, destination, message.
  const char* ErrorFormat;
  // Whether an integrity failure of the engine shows the serious-problem box instead.
  bool SeriousProblemBox;
  // Whether the overall progress is reported before each step.
  bool ReportsTotalProgress;
  // Whether the overwrite question names the step's whole destination rather than the source's
  // file name.
  bool QuestionNamesDestination = false;
  // Whether a failure that is neither the file manager's nor the engine's shows the box
  // "Unhandled Exception" and ends the run, rather than leaving the driver.
  bool ShowsUnhandledExceptions = false;
  // Whether the sources are files of the PC's disks that the disk may read ahead of their steps.
  bool ReadsHostSourcesAhead = false;
  // Whether the sources are files of the safe that the safe may read ahead of their steps.
  bool ReadsSafeSourcesAhead = false;
};

class TBulkDriver {
 public:
  // Runs one step; overwrite allows the action to replace an existing target.
  using TStepAction = std::function<void(const TFileOperation& step, bool overwrite)>;

  TBulkDriver(TFileMan& owner, const TBulkDriverStyle& style);

  // "Preparing the File List..." as file progress and the overall progress at 0 of 100.
  void ReportPreparing();
  // Runs the steps until one fails, a question is cancelled or a progress handler stops the run.
  void Run(const std::vector<TFileOperation>& steps, const TStepAction& action);
  // The flag for a step that reports progress itself: a handler that sets it ends the run
  // after that step, as a cancel between files does.
  bool& StopFlag() { return stop_; }
  // Shows a step's failure in the operation's box and ends the run; also for a failure found
  // after the steps, which the run's earlier steps share.
  void ShowFailure(const TFileOperation& step, const WideString& message);
  // Whether a box about a failure has ended the run.
  bool Failed() const { return failed_; }

 private:
  void RunStep(const TFileOperation& step, const TStepAction& action);
  void AnswerOverwrite(const TFileOperation& step, const TStepAction& action);

  TFileMan& owner_;
  TBulkDriverStyle style_;
  // Handed to the progress handlers as their Cancel flag; set by a failure or a cancelled question too.
  bool stop_ = false;
  bool failed_ = false;
  bool overwriteAll_ = false;
  bool skipAll_ = false;
};
