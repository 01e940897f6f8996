#pragma once
// The commands of the Tools and Help menus that open this folder's windows, for the main
// window's actions to call:
//   acBackupExecute   -> RunBackupCommand(*FileMan, this)
//   acRestoreExecute  -> RunRestoreCommand(*FileMan, this)
//   miAuditLogClick   -> ShowAuditLogCommand(*FileMan, this)   (offered only after an Admin log-in;
//                        the command refuses every other level as well)
//   acWebsiteExecute  -> OpenWebsiteCommand()
//   acUpdateExecute   -> CheckForUpdatesCommand()
//   acAboutExecute    -> ShowAboutCommand(this, <serial number of the run's device>)
// Each runs modally and shows its own boxes; errors the commands do not handle reach the
// caller's handler wrapper.
#include <QString>
#include <optional>

#include "engine/block_manager_settings.h"

class QWidget;
class TFileMan;

// The engine timings of the second file system a backup or restore mounts; the engine's own
// when not set. Tests shorten them.
struct TAdminCommandSettings {
  std::optional<EFS::TBlockManagerSettings> BackupEngine;
};

// The backup wizard, then the backup file: created, formatted, filled and unmounted. A backup
// that fails or is cancelled half-way leaves no file behind. Returns whether a backup was made.
bool RunBackupCommand(TFileMan& safe, QWidget* owner, const TAdminCommandSettings& settings = {});
// The restore wizard over a backup file it mounts itself, then the restore copy into the safe.
// Returns whether the copy ran.
bool RunRestoreCommand(TFileMan& safe, QWidget* owner, const TAdminCommandSettings& settings = {});
// The audit log viewer, at the Admin level only; below it, a box says why and nothing opens.
void ShowAuditLogCommand(TFileMan& safe, QWidget* owner);

void OpenWebsiteCommand();
// The update page, told the language, the product number and the program's version.
void CheckForUpdatesCommand();
void ShowAboutCommand(QWidget* owner, const QString& deviceSerial);
