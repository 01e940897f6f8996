#pragma once
// The names the explorer accepts for a new or renamed file or folder. A name is one entry of a
// folder: separators are not part of it, and it holds at most 255 UTF-16 units.
#include <QString>
#include <optional>

inline constexpr int kMaxItemNameLength = 255;

// A renamed item's new name: blanks around it trimmed, every '/' and '\' removed, cut to 255
// units without splitting a character made of two units; none when nothing is left.
std::optional<QString> CleanedRenameText(const QString& typed);

// A new folder's name: trimmed; none when it is empty or holds a '/' or '\', which would make a
// path of it instead of a name.
std::optional<QString> CleanedFolderName(const QString& typed);

// The first units of text, at most count, one fewer where the cut would split a surrogate pair.
QString CutToUnits(const QString& text, int count);
