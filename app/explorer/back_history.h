#pragma once
// The folders the explorer can go back to, oldest first. Opening a folder row adds the folder
// being left; Back, Up and the history menu take entries from the end. Entries are paths of the
// mounted safe kept as text: a folder removed meanwhile stays until a change to it fails.
#include <QString>
#include <QStringList>
#include <optional>

class TBackHistory {
 public:
  const QStringList& Entries() const { return entries_; }
  bool IsEmpty() const { return entries_.isEmpty(); }

  void Push(const QString& folder) { entries_.append(folder); }
  // The last entry, or none.
  std::optional<QString> Last() const;
  void RemoveLast();
  // Removes the first entry equal to folder and every entry after it; nothing when none is equal.
  void RemoveFrom(const QString& folder);
  // Removes every entry equal to folder: a folder that could not be entered is gone.
  void Forget(const QString& folder);

 private:
  QStringList entries_;
};
