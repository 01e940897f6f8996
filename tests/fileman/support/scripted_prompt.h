#pragma once
// Answers the file manager's boxes from a script and records every box asked. A box with no
// answer left fails the running test and is answered Cancel.
#include <gtest/gtest.h>

#include <deque>
#include <initializer_list>
#include <vector>

#include "fileman/fileman_prompt.h"

namespace FileManTesting {

struct TAskedBox {
  TPromptType type;
  QString text;
  TPromptButtons buttons;
  int helpContext;
};

class TScriptedPrompt final : public TFileManPrompt {
 public:
  void Answer(std::initializer_list<TPromptButton> answers) { script_.insert(script_.end(), answers); }

  TPromptButton Ask(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext) override {
    asked_.push_back({type, text, buttons, helpContext});
    if (script_.empty()) {
      ADD_FAILURE() << "unexpected box: " << text.toStdString();
      return TPromptButton::Cancel;
    }
    const TPromptButton answer = script_.front();
    script_.pop_front();
    EXPECT_TRUE(buttons.testFlag(answer)) << "scripted answer not among the box's buttons";
    return answer;
  }

  const std::vector<TAskedBox>& Asked() const { return asked_; }
  bool ScriptUsed() const { return script_.empty(); }

 private:
  std::deque<TPromptButton> script_;
  std::vector<TAskedBox> asked_;
};

}  // namespace FileManTesting
