#pragma once
// What the address bar does with a typed path: blanks around it go, the rest reaches the engine
// unchanged (its own path rules apply); an empty text changes nothing. The shown list of paths
// puts the newest first and keeps repeats, as each change of folder adds one.
#include <QString>
#include <QStringList>
#include <optional>

class TAddressBarLogic {
 public:
  // The text the bar shows after the user confirmed it: trimmed.
  static QString Cleaned(const QString& typed) { return typed.trimmed(); }
  // The folder to change to, or none when there is nothing to go to or no safe is mounted.
  static std::optional<QString> Target(const QString& typed, bool mounted);

  // A change of folder: the path becomes the first entry of the drop-down list.
  void FolderChanged(const QString& path) { recent_.prepend(path); }
  const QStringList& Recent() const { return recent_; }
  void Clear() { recent_.clear(); }

 private:
  QStringList recent_;
};
