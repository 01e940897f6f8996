#pragma once
// The kinds of box the program shows and the buttons a box can carry. Qt Core only, so the
// file manager core, which must not link Qt Widgets, asks its questions in the same terms as
// the message box that answers them.
#include <QFlags>

// The kind of box, which gives its icon and title.
enum class DialogType { Warning, Error, Information, Confirmation };

enum class DialogButton {
  Yes = 0x01,
  No = 0x02,
  OK = 0x04,
  Cancel = 0x08,
  YesToAll = 0x10,
  NoToAll = 0x20,
  Help = 0x40,  // opens the help context; never closes the box
};
Q_DECLARE_FLAGS(DialogButtons, DialogButton)
Q_DECLARE_OPERATORS_FOR_FLAGS(DialogButtons)
