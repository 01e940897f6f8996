/*
 * Makes a backup container on the disk, and opens and closes one for a restore. WriteBackup turns
 * the passphrase into bytes, creates the file, formats an engine on it, has the safe copy its
 * steps and lets BackupHoldsSteps compare the result with the safe; a file it made is removed
 * again unless that comparison succeeds. MountBackup and UnmountBackup work as a pair on the
 * caller's container and on the file manager's engine and Mounted flag, so both must be given the
 * same two objects.
 */
#include "admin/backup_file.h"

#include <QFile>

#include "admin/backup_plan.h"
#include "engine/efilesystem.h"
#include "fileman/container_file.h"
#include "fileman/fileman.h"
#include "keystore/ansi_secret.h"
#include "keystore/ui/new_secret.h"
#include "platform/sized_file.h"
#include "platform/wide_exception.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

WideString Wide(const QString& text) { return text.toStdU16String(); }

EWideException CreationError(const QString& path, const QString& reason) {
  return EWideException(
      FillPlaceholders(Translation::Translate("Error creating the Backup File %s!\n%s"), {path, reason})
          .toStdU16String());
}

// Every byte of the backup on the disk now, so that a disk too small says so before the copy,
// not half-way. The wizard refused a name in use; a file that took the name since is not replaced.
void CreateBackupContainer(const QString& path, uint64_t size) {
  const int error = Platform::CreateAllocatedFile(path.toStdString(), size, Platform::ExistingFile::Refuse, 0);
  if (error != 0) throw CreationError(path, SystemErrorText(error));
}

void PrepareEngine(EFS::TEFilesystem& engine, const std::optional<EFS::TBlockManagerSettings>& settings) {
  // Custom settings go in before Init; without them the engine keeps its own.
  if (settings) engine.SetBlockManagerSettings(*settings);
  engine.Init();
}

}  // namespace

std::optional<SecureBytes> BackupPassphraseBytes(const QString& passphrase) {
  return ToAnsiSecret(std::u16string_view(reinterpret_cast<const char16_t*>(passphrase.utf16()), passphrase.size()),
                      Platform::Unrepresentable::Refuse);
}

bool WriteBackup(TFileMan& safe, const TBackupJob& job, const std::optional<EFS::TBlockManagerSettings>& settings) {
  // Converted before the file is made, so a passphrase that cannot be stored leaves nothing on the
  // disk.
  const std::optional<SecureBytes> key = BackupPassphraseBytes(job.Passphrase);
  if (!key) throw EWideException(Translation::Translate(kPassphraseNotStorable).toStdU16String());
  // Stays outside the try block: the handler below removes job.Path, and when the creation is
  // refused that path can hold a file that was there before.
  CreateBackupContainer(job.Path, BackupContainerSize(job.EstimatedSize));

  bool complete = false;
  try {
    // Declared before the engine that is given its address, so it is destroyed after it.
    EFS::TWinfileContainer container;
    container.Mount(EFS::IContainer::kModeReadWrite, Wide(job.Path));
    EFS::TEFilesystem backup;
    PrepareEngine(backup, settings);
    try {
      backup.Format(&container, kBackupBlockSize, key->data(), static_cast<uint16_t>(key->size()));
      safe.BackupItems(job.Operations, backup);
      // Asked while the backup is still mounted, since the check reads paths and sizes through its
      // engine.
      complete = BackupHoldsSteps(safe, job.Operations, backup);
    } catch (...) {
      // The first error is the one to show; the backup goes anyway.
      try {
        backup.Unmount();
      } catch (...) {
      }
      throw;
    }
    // Still inside the outer try, so an error while unmounting or closing removes the file too.
    backup.Unmount();
    container.Close();
  } catch (...) {
    QFile::remove(job.Path);
    throw;
  }
  // An incomplete copy that raised nothing ends here, after the container has been closed.
  if (!complete) QFile::remove(job.Path);
  return complete;
}

// Compares presence, kind and size, and stops at the first step that differs; contents are not
// read. A file of 5000 bytes whose copy holds 4096 makes the backup incomplete.
bool BackupHoldsSteps(TFileMan& safe, const std::vector<TFileOperation>& steps, EFS::TEFilesystem& backup) {
  EFS::TEFilesystem& source = *safe.Filesystem;
  const bool admin = safe.KeySafe->Level == TAccessLevel::Admin;
  for (const TFileOperation& step : steps) {
    // A source that has left the safe since the list was built cannot be held against the backup.
    if (!source.Exists(step.Source)) continue;
    const uint16_t attributes = source.GetAttributes(step.Source);
    // Below Admin a Secured item is expected to be absent, so it must not count as a lost file.
    if ((attributes & EFS::eaSecured) && !admin) continue;
    if (!backup.Exists(step.Destination)) return false;
    const bool folder = (attributes & EFS::eaDirectory) != 0;
    if (folder != ((backup.GetAttributes(step.Destination) & EFS::eaDirectory) != 0)) return false;
    if (folder) continue;
    uint64_t sourceSize = 0;
    uint64_t copiedSize = 0;
    if (!source.GetSizeByPath(step.Source, sourceSize) || !backup.GetSizeByPath(step.Destination, copiedSize) ||
        sourceSize != copiedSize) {
      return false;
    }
  }
  return true;
}

bool MountBackup(TFileMan& backup, EFS::TWinfileContainer& container, const QString& path, const QString& passphrase,
                 QString& message) {
  message.clear();
  // The passphrase is taken as a log-in takes its fields: a backup can only have been made with
  // a passphrase of the code page, so a character outside it cannot open any backup.
  const std::optional<SecureBytes> key =
      ToAnsiSecret(std::u16string_view(reinterpret_cast<const char16_t*>(passphrase.utf16()), passphrase.size()),
                   Platform::Unrepresentable::Replace);
  try {
    container.Mount(EFS::IContainer::kModeReadWrite, Wide(path));
    backup.Filesystem->Init();
    backup.Filesystem->Mount(&container, key->data(), static_cast<uint16_t>(key->size()));
  } catch (const EFS::TEFilesystem::RecoverErr&) {
    // No return here: the file system is mounted at this point, so control runs on to set Mounted,
    // and message carries the notice beside the result true.
    message = Translation::Translate(
        "The file system has been recovered from the last crash.\nSome file data might not be recovered. Please "
        "check your files.");
  } catch (const EFS::EFIntegrityException&) {
    container.Close();
    message =
        FillPlaceholders(Translation::Translate("Error mounting the Backup File!.\n%s"),
                         {Translation::Translate("The Backup Passphrase is wrong, or the Backup File is damaged!")});
    return false;
  } catch (const EFS::EFException& error) {
    container.Close();
    message = FillPlaceholders(Translation::Translate("Error mounting the Backup File!.\n%s"),
                               {QString::fromStdU16String(error.Message)});
    return false;
  }
  backup.Mounted = true;
  return true;
}

void UnmountBackup(TFileMan& backup, EFS::TWinfileContainer& container) {
  // Cleared first, so the flag is down even when the unmount raises an error.
  backup.Mounted = false;
  try {
    if (backup.Filesystem->IsMounted()) backup.Filesystem->Unmount();
  } catch (...) {
    container.Close();
    // The failing path closes the container and renews the engine just as the normal one does, so
    // the next MountBackup finds the fresh engine it needs; the error then goes on to the caller.
    backup.RecreateFilesystem();
    throw;
  }
  container.Close();
  backup.RecreateFilesystem();
}
