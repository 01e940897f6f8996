#pragma once
// Clear copies that an earlier run left in the temporary folders (a crash, a copy an outside
// program kept locked), found and shredded at the next log-in once the user agrees.
#include <QStringList>

// The regular files directly in the folders, in folder order; a missing folder has none.
// Folders, links and other entries inside are left alone: they were not made as clear copies.
QStringList FindLeftoverClearCopies(const QStringList& folders);

// Shreds and deletes each file in turn. A file that cannot be shredded is kept, and one that
// cannot be deleted stays; the others go on. Once all were tried, the first failure is raised
// as TShredder::Err.
void ShredLeftoverClearCopies(const QStringList& paths);
