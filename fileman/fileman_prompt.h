#pragma once
// The door through which the file manager asks the user: every box it shows (errors, overwrite
// and delete questions) goes through one TFileManPrompt. The windows answer it with the
// program's message box, whose dialog types and buttons these mirror value for value; tests
// answer it from a script. No widget is involved here.
#include <QFlags>
#include <QString>

// The kind of box, which gives its icon and title.
enum class TPromptType { Warning, Error, Information, Confirmation };

enum class TPromptButton : unsigned {
  Yes = 0x01,
  No = 0x02,
  OK = 0x04,
  Cancel = 0x08,
  YesToAll = 0x10,
  NoToAll = 0x20,
  Help = 0x40,  // opens the help context; never closes the box
};
Q_DECLARE_FLAGS(TPromptButtons, TPromptButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(TPromptButtons)

class TFileManPrompt {
 public:
  virtual ~TFileManPrompt() = default;
  // Shows one box and returns the button that closed it (never Help); a box closed another
  // way answers Cancel. helpContext 0 means no help topic.
  virtual TPromptButton Ask(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) = 0;
};
