#pragma once
// A depth-first walk below a folder of the safe in the engine's listing order: each entry is
// visited before the contents of a folder entry, and those before the next entry. "." and ".."
// and the audit log are left out. The walk keeps its own stack, so a deep tree never deepens
// the call stack.
#include <QString>
#include <exception>
#include <functional>

#include "engine/efilesystem.h"

class TFileMan;

// Returns whether to walk into the entry when it is a folder.
using TWalkVisitor = std::function<bool(const QString& folder, const EFS::EFS_FIND_DATA& entry)>;
// Receives an engine error met while a folder was listed, once the entries listed before it
// (and the folders among them) have been walked; the walk then goes on with the folders above.
using TWalkErrorHandler = std::function<void(std::exception_ptr error)>;

// Without an error handler the first engine error ends the walk and reaches the caller.
void WalkFolder(TFileMan& fileMan, const QString& folder, const TWalkVisitor& visit,
                const TWalkErrorHandler& onFolderError = {});
