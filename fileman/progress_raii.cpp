/*
 * Calls the start handler on construction and the end handler on destruction, from copies taken at
 * the start.
 */
#include "fileman/progress_raii.h"

#include "fileman/fileman.h"

TProgressRAII::TProgressRAII(TFileMan* owner, const QString& caption)
    : owner_(owner),
      onOperationStart_(owner->OnOperationStart),
      onOperationEnd_(owner->OnOperationEnd),
      caption_(caption),
      exceptionsAtStart_(std::uncaught_exceptions()) {
  if (onOperationStart_) onOperationStart_(owner_, caption_);
}

TProgressRAII::~TProgressRAII() noexcept(false) {
  if (!onOperationEnd_) return;
  // A higher count than at the start means this scope is being unwound, where a second exception
  // would end the program.
  if (std::uncaught_exceptions() > exceptionsAtStart_) {
    try {
      onOperationEnd_(owner_);
    } catch (...) {
    }
  } else {
    onOperationEnd_(owner_);
  }
}
