/*
 * Turns typed text into an item name: a rename is repaired where possible, while a folder name
 * holding a separator is refused.
 */
#include "app/explorer/item_names.h"

QString CutToUnits(const QString& text, int count) {
  if (text.size() <= count) return text;
  int kept = count;
  // With count 255 and a pair at units 254 and 255, 254 units are kept.
  if (kept > 0 && text.at(kept - 1).isHighSurrogate() && text.at(kept).isLowSurrogate()) --kept;
  return text.left(kept);
}

std::optional<QString> CleanedRenameText(const QString& typed) {
  QString name = typed.trimmed();
  name.remove(u'\\');
  name.remove(u'/');
  if (name.isEmpty()) return std::nullopt;
  return CutToUnits(name, kMaxItemNameLength);
}

std::optional<QString> CleanedFolderName(const QString& typed) {
  const QString name = typed.trimmed();
  if (name.isEmpty() || name.contains(u'/') || name.contains(u'\\')) return std::nullopt;
  return name;
}
