#pragma once
// The door through which the file manager asks the user: every box it shows (errors, overwrite
// and delete questions) goes through one TFileManPrompt. The windows answer it with the
// program's message box, whose dialog types and buttons it shares; tests answer it from a
// script. No widget is involved here.
#include <QString>

#include "ui/core/dialog_kinds.h"

// The file manager's names for the shared kinds of box and buttons.
using TPromptType = DialogType;
using TPromptButton = DialogButton;
using TPromptButtons = DialogButtons;

class TFileManPrompt {
 public:
  virtual ~TFileManPrompt() = default;
  // Shows one box and returns the button that closed it (never Help); a box closed another
  // way answers Cancel. helpContext 0 means no help topic.
  virtual TPromptButton Ask(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) = 0;
};
