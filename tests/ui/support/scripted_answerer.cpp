/*
 * Stands in for the program's message box handler as long as it lives. Each request reaches Ask,
 * which records it and takes the oldest answer from the queue that Answer fills. Mistakes in the
 * script are reported as test failures, but the calling code still gets a button and runs on.
 */
#include "ui/support/scripted_answerer.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

// What closing the box would answer: the answer given to a box nobody scripted.
DialogButton ClosingAnswer(DialogButtons buttons) {
  // The order decides: a box with No and Cancel gets Cancel, one with just OK gets OK.
  for (DialogButton button : {DialogButton::Cancel, DialogButton::No, DialogButton::OK}) {
    if (buttons.testFlag(button)) {
      return button;
    }
  }
  return DialogButton::Cancel;
}

}  // namespace

// The handler holds a pointer to this object, so the destructor must put the previous one back.
// Nested answerers have to end in reverse order.
ScriptedAnswerer::ScriptedAnswerer()
    : previous_(SetMessageBoxHandler([this](const MessageBoxRequest& request) { return Ask(request); })) {}

ScriptedAnswerer::~ScriptedAnswerer() { SetMessageBoxHandler(std::move(previous_)); }

void ScriptedAnswerer::Answer(std::initializer_list<DialogButton> answers) {
  script_.insert(script_.end(), answers.begin(), answers.end());
}

QStringList ScriptedAnswerer::AskedTexts() const {
  QStringList texts;
  for (const MessageBoxRequest& request : asked_) {
    texts << request.text;
  }
  return texts;
}

void ScriptedAnswerer::ExpectScriptUsed() {
  EXPECT_TRUE(script_.empty()) << script_.size() << " scripted answer(s) left: fewer boxes were shown than expected";
  // Leftover answers are dropped after the report, so they cannot answer a later box.
  script_.clear();
}

DialogButton ScriptedAnswerer::Ask(const MessageBoxRequest& request) {
  asked_.push_back(request);
  if (script_.empty()) {
    ADD_FAILURE() << "Unscripted message box: \"" << request.text.toStdString() << "\"";
    return ClosingAnswer(request.buttons);
  }
  const DialogButton answer = script_.front();
  script_.pop_front();
  // Help is refused even when the box offers it, because it does not close the box.
  if (!request.buttons.testFlag(answer) || answer == DialogButton::Help) {
    ADD_FAILURE() << "Scripted answer " << static_cast<int>(answer) << " is not a closing button of the box \""
                  << request.text.toStdString() << "\"";
  }
  return answer;
}
