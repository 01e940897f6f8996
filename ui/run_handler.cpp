#include "ui/run_handler.h"

#include "engine/efexception.h"
#include "platform/wide_exception.h"
#include "ui/message_box.h"
#include "ui/translation.h"

namespace {

constexpr const char* kSeriousProblemText =
    N_("The Kelvane application encountered a serious problem:\n\n%s\n\nActions that may have caused this error "
       "include:\n\n- improper removal of the USB device while the application is running\n- shutting off the PC "
       "without first quitting the application\n- hardware or operating system failure while the application is "
       "running\n\nThe application was able to partially recover from this crash and restore\nat least some of "
       "your data. You should now login at the admin level and:\n\n- backup all the data you wish to save\n- "
       "reformat the EFS file system\n- restore from the backup\n\nClick HELP for information on available support "
       "options.");

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

void ShowInOrder(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const EFS::EFIntegrityException& e) {
    SeriousErrorBox(QString::fromStdU16String(e.Message));
  } catch (const EFS::EFException& e) {
    InformationBox(QString::fromStdU16String(e.Message));
  } catch (const EWideException& e) {
    if (!e.Message.empty()) {
      InformationBox(QString::fromStdU16String(e.Message));
    }
  } catch (const std::exception& e) {
    if (*e.what() != '\0') {
      InformationBox(QString::fromUtf8(e.what()));
    }
  } catch (...) {
    InformationBox(Translation::Translate("An unknown error has occurred!"));
  }
}

}  // namespace

void SeriousErrorBox(const QString& message) {
  const QString text = Translation::Translate(kSeriousProblemText).replace(QStringLiteral("%s"), message);
  WideMessageDlg(text, DialogType::Warning, DialogButton::OK | DialogButton::Help, kIntegrityHelpContext);
}

void ShowHandlerException(std::exception_ptr error) noexcept {
  try {
    ShowInOrder(error);
  } catch (...) {
    // Showing the box failed as well (no memory, say); there is nobody left to tell.
  }
}
