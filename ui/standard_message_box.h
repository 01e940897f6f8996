#pragma once
// The message box as the user sees it: a modal window with the type's icon and title, the
// requested buttons in the user's language, and a Help button that asks for the help context
// while the box stays open. The text is shown as plain text, whatever it holds.
#include "ui/message_box.h"

DialogButton ShowStandardMessageBox(const MessageBoxRequest& request);
