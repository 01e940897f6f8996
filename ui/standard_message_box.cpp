/*
 * Builds a QMessageBox from a request, runs it and returns the button that closed it. kButtonKinds
 * ties each DialogButton to Qt's standard button and its caption, and is walked both to add the
 * buttons and to find a fallback answer. The default and escape answers are settled before the box
 * runs, from the buttons it really has.
 */
#include "ui/standard_message_box.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include "ui/core/translation.h"
#include "ui/help_request.h"

namespace {

struct ButtonKind {
  DialogButton button;
  QMessageBox::StandardButton standard;
  const char* caption;
};

// The order matters to FirstPresent, whose fallback takes the earliest entry present. Captions are
// translated when the box is built, not here.
constexpr ButtonKind kButtonKinds[] = {
    {DialogButton::Yes, QMessageBox::Yes, N_("&Yes")},
    {DialogButton::No, QMessageBox::No, N_("&No")},
    {DialogButton::OK, QMessageBox::Ok, N_("OK")},
    {DialogButton::Cancel, QMessageBox::Cancel, N_("Cancel")},
    {DialogButton::YesToAll, QMessageBox::YesToAll, N_("Yes to &All")},
    {DialogButton::NoToAll, QMessageBox::NoToAll, N_("N&o to All")},
    {DialogButton::Help, QMessageBox::Help, N_("&Help")},
};

QMessageBox::Icon IconOf(DialogType type) {
  switch (type) {
    case DialogType::Warning:
      return QMessageBox::Warning;
    case DialogType::Error:
      return QMessageBox::Critical;
    case DialogType::Information:
      return QMessageBox::Information;
    case DialogType::Confirmation:
      return QMessageBox::Question;
  }
  // Reached only by a value outside the four enumerators.
  return QMessageBox::NoIcon;
}

const char* TitleOf(DialogType type) {
  switch (type) {
    case DialogType::Warning:
      return N_("Warning");
    case DialogType::Error:
      return N_("Error");
    case DialogType::Information:
      return N_("Information");
    case DialogType::Confirmation:
      return N_("Confirm");
  }
  return "";
}

// The first of the buttons present in order of preference, else the first closing button present.
DialogButton FirstPresent(DialogButtons buttons, std::initializer_list<DialogButton> preference) {
  for (DialogButton button : preference) {
    if (buttons.testFlag(button)) {
      return button;
    }
  }
  // With Yes to All, No to All and Help present, neither OK nor Yes matches, so the default
  // becomes Yes to All. Help is skipped because it does not close the box.
  for (const ButtonKind& kind : kButtonKinds) {
    if (kind.button != DialogButton::Help && buttons.testFlag(kind.button)) {
      return kind.button;
    }
  }
  return DialogButton::OK;
}

}  // namespace

DialogButton ShowStandardMessageBox(const MessageBoxRequest& request) {
  DialogButtons buttons = request.buttons;
  // Masking out Help shows whether anything else was asked for: an empty set becomes OK, and Help
  // alone becomes OK and Help.
  if (!(buttons & ~DialogButtons(DialogButton::Help))) {
    buttons |= DialogButton::OK;  // a box needs a button that closes it
  }
  QMessageBox box(IconOf(request.type), Translation::Translate(TitleOf(request.type)), request.text,
                  QMessageBox::NoButton, QApplication::activeWindow());
  // Texts carry names and engine messages: markup in them is shown, never followed.
  box.setTextFormat(Qt::PlainText);
  QHash<QAbstractButton*, DialogButton> answers;
  for (const ButtonKind& kind : kButtonKinds) {
    if (buttons.testFlag(kind.button)) {
      QPushButton* pushButton = box.addButton(kind.standard);
      pushButton->setText(Translation::Translate(kind.caption));
      // Remembers which answer each button stands for, since clickedButton() gives back only a
      // pointer.
      answers.insert(pushButton, kind.button);
    }
  }
  // The requested default counts only if its button is in the box. Asking for No in a box with OK
  // and Cancel makes OK the default.
  const DialogButton defaultAnswer = (request.defaultButton & buttons)
                                         ? static_cast<DialogButton>(static_cast<int>(request.defaultButton & buttons))
                                         : FirstPresent(buttons, {DialogButton::OK, DialogButton::Yes});
  // The answer for Escape and for closing the window: No for a Yes/No box, OK for a box with OK
  // alone.
  const DialogButton escapeAnswer = FirstPresent(buttons, {DialogButton::Cancel, DialogButton::No, DialogButton::OK});
  for (auto it = answers.cbegin(); it != answers.cend(); ++it) {
    if (it.value() == defaultAnswer) {
      box.setDefaultButton(static_cast<QPushButton*>(it.key()));
    }
    if (it.value() == escapeAnswer) {
      box.setEscapeButton(it.key());
    }
  }
  // Pressing Help ends exec() like any other button, so the same box is run again after the help
  // request. Only another answer leaves the loop.
  for (;;) {
    box.exec();
    // A clicked button that is not in the map, or none at all, counts as the escape answer.
    const DialogButton answer = answers.value(box.clickedButton(), escapeAnswer);
    if (answer != DialogButton::Help) {
      return answer;
    }
    RequestHelp(request.helpContext);
  }
}
