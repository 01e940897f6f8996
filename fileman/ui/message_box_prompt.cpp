#include "fileman/ui/message_box_prompt.h"

#include "ui/message_box.h"

// The two sets of types and buttons mirror each other value for value.
static_assert(static_cast<int>(TPromptType::Confirmation) == static_cast<int>(DialogType::Confirmation));
static_assert(static_cast<unsigned>(TPromptButton::Help) == static_cast<unsigned>(DialogButton::Help));

TPromptButton TMessageBoxPrompt::Ask(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) {
  const DialogButton answer = WideMessageDlg(text, static_cast<DialogType>(type),
                                             DialogButtons::fromInt(static_cast<int>(buttons.toInt())), helpContext);
  return static_cast<TPromptButton>(answer);
}
