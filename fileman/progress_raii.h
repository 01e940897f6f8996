#pragma once
// Scope guard of one bulk operation: OnOperationStart with the caption when made, and
// OnOperationEnd when the operation ends in any way. The two closures are taken when the guard
// is made, so the pair always matches.
#include <QString>
#include <exception>

#include "fileman/fileman_callbacks.h"

class TProgressRAII {
 public:
  TProgressRAII(TFileMan* owner, const QString& caption);
  // An error of the end handler (the audit log's flush) reaches the caller when the scope ends
  // normally; while another error is already leaving the scope, it is dropped so the first arrives.
  ~TProgressRAII() noexcept(false);
  TProgressRAII(const TProgressRAII&) = delete;
  TProgressRAII& operator=(const TProgressRAII&) = delete;

 private:
  TFileMan* owner_;
  TOperationStartEvent onOperationStart_;
  TFileManNotifyEvent onOperationEnd_;
  QString caption_;
  int exceptionsAtStart_;
};
