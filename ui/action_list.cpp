/*
 * Moves the shortcuts of its actions into its own entries while suspended, and gives them back
 * afterwards.
 */
#include "ui/action_list.h"

#include <QAction>

TActionList::TActionList(QObject* owner) : QObject(owner) {}

void TActionList::Add(QAction* action) {
  Entry entry{action, {}};
  if (state_ == State::Suspended) {
    entry.shortcuts = action->shortcuts();
    action->setShortcuts(QList<QKeySequence>{});
  }
  entries_.append(entry);
}

void TActionList::SetState(State state) {
  // Suspending twice would save the emptied shortcuts over the real ones.
  if (state == state_) {
    return;
  }
  state_ = state;
  for (Entry& entry : entries_) {
    // The QPointer is null once its action has been deleted.
    if (!entry.action) {
      continue;
    }
    if (state == State::Suspended) {
      entry.shortcuts = entry.action->shortcuts();
      entry.action->setShortcuts(QList<QKeySequence>{});
    } else {
      entry.action->setShortcuts(entry.shortcuts);
      entry.shortcuts.clear();
    }
  }
}
