// The two boxes for a container whose signature or blocks cannot be trusted.
#include "app/main_window.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

namespace {

constexpr const char* kFatalProblemText = N_(
    "The Kelvane application encountered a serious problem:\n\n%s\n\nActions that may have caused this fatal error "
    "include:\n\n- improper removal of the USB device while the application is running\n- shutting off the PC without "
    "first quitting the application\n- hardware or operating system failure while the application is running\n\n"
    "Unfortunately, the encrypted file system cannot recover from this type of crash,\nin the same way you cannot "
    "recover data from a cracked CD or a damaged hard drive.\n\nHowever, after clicking on YES you will be able to "
    "reconfigure Kelvane\nand resume work with new data or restore data from a previous backup.\nYou can also click "
    "HELP to get information on available support options.\n\nWould you like to reconfigure Kelvane?");

// Shown in place of the offer where reformatting is not the user's to choose: below the Admin
// level, or before anyone logged in.
constexpr const char* kFatalProblemNoOfferText = N_(
    "The Kelvane application encountered a serious problem:\n\n%s\n\nActions that may have caused this fatal error "
    "include:\n\n- improper removal of the USB device while the application is running\n- shutting off the PC without "
    "first quitting the application\n- hardware or operating system failure while the application is running\n\n"
    "If the USB device was removed or is loose, plug it in firmly and start Kelvane again.\nOtherwise log in at the "
    "admin level to reconfigure Kelvane, or click HELP for information on available support options.");

}  // namespace

void TfmMain::FatalErrorBox(const QString& message) {
  // Reformatting wipes the safe: it is offered only to the Admin, and No is the default answer.
  if (!CanOfferReformat() || !Reformat) {
    const QString text = Translation::Translate(kFatalProblemNoOfferText).replace(QStringLiteral("%s"), message);
    WideMessageDlg(text, DialogType::Warning, DialogButton::OK | DialogButton::Help, kIntegrityHelpContext);
    return;
  }
  const QString text = Translation::Translate(kFatalProblemText).replace(QStringLiteral("%s"), message);
  if (WideMessageDlg(text, DialogType::Warning, DialogButton::No | DialogButton::Yes | DialogButton::Help,
                     kIntegrityHelpContext, DialogButton::No) == DialogButton::Yes) {
    Reformat();
  }
}

void TfmMain::SeriousErrorBox(const QString& message) { ::SeriousErrorBox(message); }
