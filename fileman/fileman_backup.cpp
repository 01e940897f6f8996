// Backup and restore copies: files and folders between the safe and a second file system, each
// at the destination its step names, with their times and attributes. Below the Admin level
// Secured files stay where they are.
#include "fileman/bulk_driver.h"
#include "fileman/fileman.h"
#include "fileman/progress_raii.h"
#include "fileman/safe_file_copy.h"
#include "ui/core/translation.h"

namespace {

constexpr TBulkDriverStyle kBackupStyle{N_("Error Backing up %s to %s\n%s"), false, true};
constexpr TBulkDriverStyle kRestoreStyle{N_("Error while Restoring %s to %s\n%s"), false, true};

// Copies a step list from one file system to the other, making each folder that is missing.
void CopyBetween(TFileMan& owner, const char* caption, const TBulkDriverStyle& style,
                 const std::vector<TFileOperation>& steps, EFS::TEFilesystem& from, EFS::TEFilesystem& to,
                 const TBulkDriver::TStepAction& copyFile) {
  const TProgressRAII progress(&owner, Translation::Translate(caption));
  TBulkDriver driver(owner, style);
  driver.ReportPreparing();
  driver.Run(steps, [&](const TFileOperation& step, bool overwrite) {
    if (!(from.GetAttributes(step.Source) & EFS::eaDirectory)) {
      copyFile(step, overwrite);
    } else if (!to.Exists(step.Destination)) {
      to.MakeDir(step.Destination);
    }
  });
}

bool SkipsSecured(const TFileMan& owner) { return owner.KeySafe->Level != TAccessLevel::Admin; }

}  // namespace

void TFileMan::BackupItems(const std::vector<TFileOperation>& steps, EFS::TEFilesystem& backup) {
  CopyBetween(*this, N_("Backing up Files"), kBackupStyle, steps, *Filesystem, backup,
              [&](const TFileOperation& step, bool overwrite) {
                BackupFile(step.Source, step.Destination, overwrite, backup);
              });
}

void TFileMan::BackupFile(const WideString& source, const WideString& destination, bool overwrite,
                          EFS::TEFilesystem& backup) {
  CopySafeFile(*this, {*Filesystem, source, backup, destination, loBackup, true, SkipsSecured(*this)}, overwrite);
}

void TFileMan::RestoreItems(const std::vector<TFileOperation>& steps, EFS::TEFilesystem& backup) {
  CopyBetween(*this, N_("Restoring the Files"), kRestoreStyle, steps, backup, *Filesystem,
              [&](const TFileOperation& step, bool overwrite) {
                RestoreFile(step.Source, step.Destination, overwrite, backup);
              });
}

void TFileMan::RestoreFile(const WideString& source, const WideString& destination, bool overwrite,
                           EFS::TEFilesystem& backup) {
  CopySafeFile(*this, {backup, source, *Filesystem, destination, loRestore, true, SkipsSecured(*this)}, overwrite);
}
