#pragma once
// The backup file on the disk: a container of the engine's format under its own passphrase,
// made and filled from a step list, and mounted again for a restore. A backup that does not
// end complete (a failure, a cancel, a file that did not arrive) is removed, so a backup file
// that exists is always whole.
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

#include "engine/block_manager_settings.h"
#include "engine/efilesystem.h"
#include "engine/winfile_container.h"
#include "fileman/file_operation.h"
#include "keystore/secure_bytes.h"

class TFileMan;

// The passphrase's bytes in the ANSI code page; nothing when a character has no byte there, as
// such a passphrase could not be told from another one.
std::optional<SecureBytes> BackupPassphraseBytes(const QString& passphrase);

struct TBackupJob {
  QString Path;
  uint64_t EstimatedSize = 0;
  QString Passphrase;
  std::vector<TFileOperation> Operations;
};

// Creates the file (refusing one that exists) at the estimate rounded down to whole blocks,
// formats it, copies the steps with the safe's backup copy and unmounts it. Returns whether the
// backup is complete; when it is not, the copy's own box has said why and the file is gone.
// Raises EWideException when the passphrase cannot be stored or the file cannot be made, and
// passes engine errors on; the file is gone then as well.
bool WriteBackup(TFileMan& safe, const TBackupJob& job, const std::optional<EFS::TBlockManagerSettings>& settings = {});

// Whether every step whose source the safe still holds (and the level may back up) arrived in
// the backup: folders as folders, files at their full size.
bool BackupHoldsSteps(TFileMan& safe, const std::vector<TFileOperation>& steps, EFS::TEFilesystem& backup);

// Opens the backup file and mounts it in the file manager's engine, which must be fresh. A wrong
// passphrase writes nothing to the file. Returns false, the container closed, when the mount
// failed; message then says why. A mount that needed its journal replayed returns true with
// the recovery notice in message.
bool MountBackup(TFileMan& backup, EFS::TWinfileContainer& container, const QString& path, const QString& passphrase,
                 QString& message);
// Unmounts and closes what MountBackup opened and gives the file manager a fresh engine.
void UnmountBackup(TFileMan& backup, EFS::TWinfileContainer& container);
