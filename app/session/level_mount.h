#pragma once
// Opening the safe at the level a log-in reached. Admin mounts at "/"; Public and Private mount,
// bring back their folder when it is missing and re-root the name space at it; Shred erases the
// safe, lays out both level folders and then works as Private. Each level opens the audit log in
// the real root and removes the staging files a crash left behind before the name space is
// re-rooted.
//
// Promises:
// - A Shred log-in exchanges the Private and Shred entries of the key file only after the new,
//   empty file system is in place: any failure before leaves the key file as it was.
// - A mount that met a safe left mounted reports whether its journal was replayed or could not
//   be; the safe is mounted either way.
// - On any error the engine is left unmounted (and the container open, for the caller to close).
#include <QString>

#include "keystore/access_level.h"

class TFileMan;
namespace EFS {
class TWinfileContainer;
}

enum class TRecovery { None, Replayed, Failed };

// Opens the container read-write, sets the engine up and mounts it for the key store's level,
// with the software key of the file manager's credentials record. Engine and key store errors
// pass to the caller.
TRecovery MountAtLevel(TFileMan& fileMan, EFS::TWinfileContainer& container, const QString& containerPath);

// The level folder a level's name space is rooted at; empty for Admin.
QString LevelFolder(TAccessLevel level);
