#pragma once
// The one way the program asks the user something in a box: dialog type, text, buttons and the
// help context its Help button opens. The box is shown through a replaceable handler, so tests
// answer it from a script instead of a modal window.
#include <QString>
#include <functional>

#include "ui/core/dialog_kinds.h"

struct MessageBoxRequest {
  DialogType type;
  QString text;  // already translated and formatted
  DialogButtons buttons;
  int helpContext;
  // The button Return answers; none: OK, else Yes. A question whose Yes destroys something
  // names No here.
  DialogButtons defaultButton = {};
};

// Shows the box and returns the button that closed it (never Help).
using MessageBoxHandler = std::function<DialogButton(const MessageBoxRequest&)>;

DialogButton WideMessageDlg(const QString& text, DialogType type, DialogButtons buttons, int helpContext);
// The same with the button Return answers.
DialogButton WideMessageDlg(const QString& text, DialogType type, DialogButtons buttons, int helpContext,
                            DialogButton defaultButton);

// Replaces the handler and returns the previous one; an empty handler shows the standard box.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
