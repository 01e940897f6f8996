#pragma once
// Answers every message box of the program from a script instead of showing it, and records
// each box asked: type, text, buttons and help context. A box with no scripted answer left,
// or a scripted answer that is not among the box's buttons, fails the running test.
#include <QStringList>
#include <deque>
#include <initializer_list>
#include <vector>

#include "ui/message_box.h"

class ScriptedAnswerer {
 public:
  ScriptedAnswerer();   // takes over the message boxes
  ~ScriptedAnswerer();  // gives them back
  ScriptedAnswerer(const ScriptedAnswerer&) = delete;
  ScriptedAnswerer& operator=(const ScriptedAnswerer&) = delete;

  // Queues the answers of the next boxes, in order.
  void Answer(std::initializer_list<DialogButton> answers);

  const std::vector<MessageBoxRequest>& Asked() const { return asked_; }
  QStringList AskedTexts() const;
  void ForgetAsked() { asked_.clear(); }

  // Fails the running test when scripted answers are left over.
  void ExpectScriptUsed();

 private:
  DialogButton Ask(const MessageBoxRequest& request);

  std::deque<DialogButton> script_;
  std::vector<MessageBoxRequest> asked_;
  MessageBoxHandler previous_;
};
