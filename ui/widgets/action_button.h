#pragma once
// A push button driven by an action, as a wizard's Next button is driven by Next or Finish: it
// shows the action's text, follows its enabled state and triggers it when clicked. The action
// can be exchanged while the form is open.
#include <QPointer>
#include <QPushButton>

class QAction;

class TActionButton : public QPushButton {
  Q_OBJECT

 public:
  explicit TActionButton(QWidget* parent = nullptr);

  QAction* Action() const { return action_; }
  void SetAction(QAction* action);

 private:
  void FollowAction();

  QPointer<QAction> action_;
  QMetaObject::Connection changed_;
};
