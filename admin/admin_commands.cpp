/*
 * Runs the wizards and windows modally and carries out what they were accepted for. Each dialog is
 * a local of its command, so its results are read after exec returns and before the function ends.
 * Backup turns the engine's errors into boxes itself, while restore and the audit log let theirs
 * pass to the caller.
 */
#include "admin/admin_commands.h"

#include "admin/about_box.h"
#include "admin/audit_log_reading.h"
#include "admin/audit_log_viewer.h"
#include "admin/backup_file.h"
#include "admin/backup_wizard.h"
#include "admin/restore_wizard.h"
#include "admin/web_addresses.h"
#include "engine/efexception.h"
#include "fileman/fileman.h"
#include "platform/wide_exception.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

void Inform(const WideString& message) {
  WideMessageDlg(QString::fromStdU16String(message), DialogType::Information, DialogButton::OK, 0);
}

}  // namespace

bool RunBackupCommand(TFileMan& safe, QWidget* owner, const TAdminCommandSettings& settings) {
  TfmBackup wizard(owner);
  wizard.SetFileMan(&safe);
  if (wizard.exec() != QDialog::Accepted) return false;
  const TBackupJob job{wizard.GetBackupPath(), wizard.EstimatedSize, wizard.GetPassphrase(), wizard.Operations};
  // Only the three kinds of error caught below become a box and a false result; any other leaves
  // the function.
  try {
    return WriteBackup(safe, job, settings.BackupEngine);
  } catch (const EWideException& error) {
    Inform(error.Message);
  } catch (const EFS::EFIntegrityException& error) {
    SeriousErrorBox(QString::fromStdU16String(error.Message));
  } catch (const EFS::EFException& error) {
    Inform(error.Message);
  }
  return false;
}

bool RunRestoreCommand(TFileMan& safe, QWidget* owner, const TAdminCommandSettings& settings) {
  TfmRestore wizard(owner);
  wizard.BackupEngineSettings = settings.BackupEngine;
  wizard.SetFileMan(&safe);
  if (wizard.exec() != QDialog::Accepted) return false;
  // The source file system is reached through the wizard, so the copy runs while the wizard is
  // still in scope.
  safe.RestoreItems(wizard.Operations, *wizard.BackupFileMan->Filesystem);
  return true;
}

void ShowAuditLogCommand(TFileMan& safe, QWidget* owner) {
  // Checked before the viewer is created; the viewer's reading, clearing and repair check the
  // level again.
  RequireAuditLogAccess(safe);
  TfmAuditLog viewer(owner);
  viewer.FileMan = &safe;
  viewer.exec();
}

void OpenWebsiteCommand() { OpenAddressOrSay(QString::fromLatin1(WebSettings::kHomePage)); }

void CheckForUpdatesCommand() { OpenAddressOrSay(UpdateAddress(Translation::CurrentLanguage(), FileVersionText())); }

void ShowAboutCommand(QWidget* owner, const QString& deviceSerial) {
  TfmAbout about(owner);
  about.SetSerial(deviceSerial);
  // The serial number can change the size the window needs, so it is set first; centring then
  // works with the final size.
  about.adjustSize();
  CentreOnScreen(&about);
  about.exec();
}
