#pragma once
// The search of the safe by name, as the search window runs it.
#include <QRegularExpression>
#include <QString>
#include <vector>

#include "fileman/fileman_record.h"
#include "fileman/folder_walk.h"

class TFileMan;

// The folder as the search takes it: absolute (a relative one below the current folder),
// '/'-separated, with "." and ".." resolved.
QString CanonicalSearchFolder(TFileMan& fileMan, const QString& folder);

// Appends a row for every entry below the canonical folder whose name the matcher finds
// anywhere in it (an unanchored search), in the walk's order, each with the folder it was
// found in; subfolders are searched only when recursive. Rows are not yet described.
void SearchNames(TFileMan& fileMan, const QString& folder, const QRegularExpression& matcher, bool recursive,
                 std::vector<TFileManRecord>& hits, const TWalkErrorHandler& onFolderError);
