#pragma once
// The desktop's list of recently used files, where programs that open a clear copy of a file of
// the safe note its name and place. Once a copy is gone, its entries are taken out of the list.
#include <QString>

// "recently-used.xbel" in the user's data folder ($XDG_DATA_HOME, else ~/.local/share).
QString RecentDocumentsFile();

// Takes every bookmark of the file at path (by its file URL) out of the list, and nothing else:
// the rest of the list stays as it was, byte for byte. The list is replaced at once by its new
// version, and only when it held such a bookmark. False when the list could not be read, parsed
// or replaced; a missing list is no failure.
bool RemoveRecentEntries(const QString& listFile, const QString& path);

// The entries of a clear copy in the user's list; failures are ignored.
void RemoveRecentShortcuts(const QString& copyPath);
