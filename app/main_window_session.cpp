// Log-in and the first-run configuration of the device.
#include "app/main_window.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"

// Still to come: checking the credentials against the key file, opening the container and
// mounting the level's folder, the Admin-only menu items, and setting Mounted.
bool TfmMain::LoginAndMount() {
  TfmLogin login;
  return login.exec() == QDialog::Accepted;
}

// Still to come: writing the key file of the four levels and creating the container of the
// chosen size from what the wizard was given.
void TfmMain::ConfigureDevice() {
  TfmConfWiz wizard;
  wizard.exec();
}
