#pragma once
// Answers the file manager's questions and error boxes with the program's message box, so the
// file manager's boxes look, translate and are scripted like every other box.
#include "fileman/fileman_prompt.h"

class TMessageBoxPrompt final : public TFileManPrompt {
 public:
  TPromptButton Ask(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) override;
};
