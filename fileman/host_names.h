#pragma once
// Names that cross the border of the safe. A name in the safe may not read as a path on the PC,
// and a name on the PC may not read as a path in the safe, which takes '\' as a separator too.
#include <QString>

#include "platform/wide_string.h"

// The last component of a disk path; empty for the root.
QString HostFileName(const QString& path);

// The disk path of a safe item's name in a disk folder, or empty when the name cannot name an
// item there (empty, ".", "..", or holding '/' or NUL): a usable name never leaves the folder.
WideString HostChildPath(const WideString& folder, const WideString& name);

// Raises TFileMan::Err when the disk item's name holds a '\', which the safe would take for a
// separator and so store the item elsewhere.
void RequireNameStorableInSafe(const QString& hostPath);
