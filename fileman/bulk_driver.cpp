/*
 * Runs a list of file steps through an action supplied by the caller and turns its exceptions into
 * questions and boxes. Run reports progress, prompts the read-ahead and passes each step to
 * RunStep, which sends an existing target to AnswerOverwrite and failures to a box. Four flags
 * carry the outcome from step to step: stop_ ends the loop, failed_ tells a failure from a cancel,
 * and overwriteAll_ and skipAll_ hold a lasting answer. Run resets none of them, so they carry
 * over to a second Run on the same driver.
 */
#include "fileman/bulk_driver.h"

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/host_names.h"
#include "fileman/host_read_ahead.h"
#include "fileman/safe_read_ahead.h"
#include "fileman/serious_problem_box.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

TBulkDriver::TBulkDriver(TFileMan& owner, const TBulkDriverStyle& style) : owner_(owner), style_(style) {}

// The handlers get stop_ itself, so a cancel here makes a later Run do no step.
void TBulkDriver::ReportPreparing() {
  if (owner_.OnFileProgress)
    owner_.OnFileProgress(&owner_, Translation::Translate("Preparing the File List..."), 0, 100, stop_);
  if (owner_.OnTotalProgress) owner_.OnTotalProgress(&owner_, stop_, 0, 100);
}

void TBulkDriver::Run(const std::vector<TFileOperation>& steps, const TStepAction& action) {
  THostReadAhead readAhead(steps);
  TSafeReadAhead safeReadAhead(steps, owner_.Filesystem.get());
  for (size_t i = 0; i < steps.size() && !stop_; ++i) {
    // Counts the steps already behind: a run of three reports 0, 1 and 2 of 3.
    if (style_.ReportsTotalProgress && owner_.OnTotalProgress) owner_.OnTotalProgress(&owner_, stop_, i, steps.size());
    // A cancel seen between files ends the run without a box.
    if (stop_) break;
    if (style_.ReadsHostSourcesAhead) readAhead.Before(i);
    if (style_.ReadsSafeSourcesAhead) safeReadAhead.Before(i);
    RunStep(steps[i], action);
  }
}

void TBulkDriver::RunStep(const TFileOperation& step, const TStepAction& action) {
  // A failure of a step run again after the overwrite question lands in the boxes below too.
  try {
    try {
      action(step, overwriteAll_);
    } catch (const TFileMan::EFileExistsErr&) {
      // Looked at only once a target turns out to exist, so after No to All the steps with free
      // targets still run.
      if (!skipAll_) AnswerOverwrite(step, action);
    }
  } catch (const TFileMan::Err& error) {
    ShowFailure(step, error.Message);
  } catch (const EFS::EFIntegrityException& error) {
    if (!style_.SeriousProblemBox) {
      ShowFailure(step, error.Message);
      return;
    }
    ShowSeriousProblemBox(owner_, error.Message);
    stop_ = failed_ = true;
  } catch (const EFS::EFException& error) {
    ShowFailure(step, error.Message);
  } catch (...) {
    // Rethrown, the exception leaves Run with stop_ and failed_ as they were; the caller learns of
    // it from the exception, not from Failed().
    if (!style_.ShowsUnhandledExceptions) throw;
    owner_.ShowBox(TPromptType::Information, Translation::Translate("Unhandled Exception"), TPromptButton::OK, 0);
    stop_ = failed_ = true;
  }
}

void TBulkDriver::AnswerOverwrite(const TFileOperation& step, const TStepAction& action) {
  const WideString named = style_.QuestionNamesDestination ? step.Destination : EFS::PathFileName(step.Source);
  const QString question =
      FillPlaceholders(Translation::Translate("File %s already exists!\nDo you want to overwrite it?"),
                       {QString::fromStdU16String(named)});
  const TPromptButtons buttons =
      TPromptButton::Yes | TPromptButton::No | TPromptButton::Cancel | TPromptButton::NoToAll | TPromptButton::YesToAll;
  switch (owner_.ShowBox(TPromptType::Confirmation, question, buttons, 0)) {
    case TPromptButton::YesToAll:
      overwriteAll_ = true;
      [[fallthrough]];
    case TPromptButton::Yes:
      action(step, true);
      return;
    case TPromptButton::No:
      return;
    case TPromptButton::NoToAll:
      overwriteAll_ = false;
      skipAll_ = true;
      return;
    // Cancel, or any answer not listed, stops the run but leaves failed_ false.
    default:
      stop_ = true;
  }
}

void TBulkDriver::ShowFailure(const TFileOperation& step, const WideString& message) {
  owner_.ShowBox(TPromptType::Information,
                 FillPlaceholders(Translation::Translate(style_.ErrorFormat),
                                  {VisibleHostName(QString::fromStdU16String(step.Source)),
                                   QString::fromStdU16String(step.Destination), QString::fromStdU16String(message)}),
                 TPromptButton::OK, 0);
  stop_ = failed_ = true;
}
