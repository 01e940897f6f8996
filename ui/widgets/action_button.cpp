/*
 * Makes a button mirror a QAction: FollowAction copies its text and enabled state, and a click
 * triggers it.
 */
#include "ui/widgets/action_button.h"

#include <QAction>

#include "ui/form_translator.h"
#include "ui/run_handler.h"

TActionButton::TActionButton(QWidget* parent) : QPushButton(parent) {
  IgnoreTranslation(this);  // its text is the action's, which the form translates
  ConnectHandler(this, &QPushButton::clicked, this, [this] {
    if (action_ && action_->isEnabled()) {
      action_->trigger();
    }
  });
}

void TActionButton::SetAction(QAction* action) {
  // Without this the previous action would go on calling FollowAction after the exchange. On the
  // first call there is nothing to disconnect.
  disconnect(changed_);
  action_ = action;
  if (action_) {
    changed_ = ConnectHandler(action_.data(), &QAction::changed, this, &TActionButton::FollowAction);
  }
  FollowAction();
}

void TActionButton::FollowAction() {
  setText(action_ ? action_->text() : QString());
  setEnabled(action_ && action_->isEnabled());
}
