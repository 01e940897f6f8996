#pragma once
// Names that cross the border of the safe. A name in the safe may not read as a path on the PC,
// and a name on the PC may not read as a path in the safe, which takes '\' as a separator too.
#include <QString>
#include <string>
#include <string_view>

#include "platform/wide_string.h"

// The one rule for names the PC's disks hand over as bytes. The bytes are read as UTF-8; a byte
// that is no part of valid UTF-8 is carried in the text as the lone surrogate U+DC80 + byte, so
// that the text still names the same item when it is turned back into bytes to open it. Where
// such a name is shown or becomes a name in the safe, each carried byte reads "%XX" (its value
// in two upper-case hex digits), so "caf\xE9.txt" is stored as "caf%E9.txt".
QString HostPathFromBytes(std::string_view bytes);
// The bytes that name the item on the disk. A lone surrogate that carries no byte (a name of the
// safe can hold one) becomes "?".
std::string HostPathBytes(const QString& path);
// The text with every carried byte written as "%XX": what the user sees and the safe stores.
QString VisibleHostName(const QString& text);

// The last component of a disk path; empty for the root.
QString HostFileName(const QString& path);

// The disk path of a safe item's name in a disk folder, or empty when the name cannot name an
// item there (empty, ".", "..", or holding '/' or NUL): a usable name never leaves the folder.
WideString HostChildPath(const WideString& folder, const WideString& name);

// Raises TFileMan::Err when the disk item's name holds a '\', which the safe would take for a
// separator and so store the item elsewhere.
void RequireNameStorableInSafe(const QString& hostPath);
