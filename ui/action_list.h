#pragma once
// A form's actions as one list that can be suspended: while suspended, none of their shortcuts
// acts (a form in a hidden tab must not answer the keys of the visible one). Clicking an action
// in a menu or toolbar still runs it.
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>

class QAction;

class TActionList : public QObject {
  Q_OBJECT

 public:
  enum class State { Normal, Suspended };

  explicit TActionList(QObject* owner = nullptr);

  void Add(QAction* action);

  State GetState() const { return state_; }
  void SetState(State state);

 private:
  struct Entry {
    QPointer<QAction> action;
    QList<QKeySequence> shortcuts;  // kept here while the list is suspended
  };

  QList<Entry> entries_;
  State state_ = State::Normal;
};
