#pragma once
// The step window of one piece of the main window's work, closed however the work ends.
#include <QStringList>

#include "ui/step_window.h"

class TStepWindowScope {
 public:
  TStepWindowScope(const QString& title, const QStringList& steps) { ShowStepWindow(title, steps); }
  ~TStepWindowScope() { CloseStepWindow(); }
  TStepWindowScope(const TStepWindowScope&) = delete;
  TStepWindowScope& operator=(const TStepWindowScope&) = delete;
};
