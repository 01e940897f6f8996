#pragma once
// Event handlers run through RunHandler, so that no exception ever leaves a Qt slot. What the
// handler throws is shown the way every window shows it, caught in this order:
//   EFS::EFIntegrityException  the serious-problem box (warning, OK and Help, help context 8001)
//   EFS::EFException           an information box with the engine's text, untranslated
//   EWideException             an information box with its message, none when the message is empty
//   any other                  an information box with its message
#include <QString>
#include <exception>
#include <utility>

#include "ui/core/help_contexts.h"

// Shows the box for an exception caught by a handler.
void ShowHandlerException(std::exception_ptr error) noexcept;

// The serious-problem box for an integrity error met during a command; the run goes on.
void SeriousErrorBox(const QString& message);

// Runs the handler body; returns false when it ended with an exception, which has been shown.
template <typename Body>
bool RunHandler(Body&& body) noexcept {
  try {
    std::forward<Body>(body)();
    return true;
  } catch (...) {
    ShowHandlerException(std::current_exception());
    return false;
  }
}
