/*
 * Reads and shortens the back list; an empty list is no error.
 */
#include "app/explorer/back_history.h"

std::optional<QString> TBackHistory::Last() const {
  if (entries_.isEmpty()) return std::nullopt;
  return entries_.last();
}

void TBackHistory::RemoveLast() {
  if (!entries_.isEmpty()) entries_.removeLast();
}

void TBackHistory::RemoveFrom(const QString& folder) {
  // With the entries A, B, C, B, asking for B leaves only A.
  const qsizetype first = entries_.indexOf(folder);
  if (first >= 0) entries_.resize(first);
}

void TBackHistory::Forget(const QString& folder) { entries_.removeAll(folder); }
