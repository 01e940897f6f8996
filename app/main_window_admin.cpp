// The commands of the Tools and Help menus that open the backup, restore, audit log and about
// windows or a page of the maker's web site.
#include "admin/admin_commands.h"
#include "app/device/usb_device.h"
#include "app/main_window.h"

void TfmMain::acBackupExecute() {
  if (!FileMan->Mounted) return;
  TBusyScope busy(*this);
  RunBackupCommand(*FileMan, this, AdminSettings);
}

void TfmMain::acRestoreExecute() {
  if (!FileMan->Mounted) return;
  TBusyScope busy(*this);
  RunRestoreCommand(*FileMan, this, AdminSettings);
}

void TfmMain::miAuditLogClick() {
  if (!adminLoggedIn_ || !FileMan->Mounted) return;
  TBusyScope busy(*this);
  ShowAuditLogCommand(*FileMan, this);
}

void TfmMain::acWebsiteExecute() { OpenWebsiteCommand(); }

void TfmMain::acUpdateExecute() { CheckForUpdatesCommand(); }

void TfmMain::acAboutExecute() {
  TBusyScope busy(*this);
  ShowAboutCommand(this, Device ? Device->GetSerialNumber() : QString());
}
