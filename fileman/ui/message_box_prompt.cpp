/*
 * Hands each question to WideMessageDlg, text before type, and returns its answer.
 */
#include "fileman/ui/message_box_prompt.h"

#include "ui/message_box.h"

TPromptButton TMessageBoxPrompt::Ask(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) {
  return WideMessageDlg(text, type, buttons, helpContext);
}
