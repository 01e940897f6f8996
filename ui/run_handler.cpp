/*
 * Turns the exception that ended a handler into a message box. ShowInOrder rethrows the captured
 * exception so that ordinary catch clauses can sort it by type, and ShowHandlerException contains
 * whatever goes wrong while the box is shown.
 */
#include "ui/run_handler.h"

#include "engine/efexception.h"
#include "platform/wide_exception.h"
#include "ui/core/serious_problem.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"

namespace {

void InformationBox(const QString& text) { WideMessageDlg(text, DialogType::Information, DialogButton::OK, 0); }

void ShowInOrder(std::exception_ptr error) {
  try {
    // The first clause that matches wins, so a clause for a base class must stay below those for
    // its derived classes. The pointer must hold an exception; rethrowing a null one is undefined.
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
    // An exception with an empty what() ends the handler without a box.
    if (*e.what() != '\0') {
      InformationBox(QString::fromUtf8(e.what()));
    }
  } catch (...) {
    InformationBox(Translation::Translate("An unknown error has occurred!"));
  }
}

}  // namespace

void SeriousErrorBox(const QString& message) {
  WideMessageDlg(SeriousProblemText(message), kSeriousProblemType, kSeriousProblemButtons, kIntegrityHelpContext);
}

void ShowHandlerException(std::exception_ptr error) noexcept {
  try {
    ShowInOrder(error);
  } catch (...) {
    // Showing the box failed as well (no memory, say); there is nobody left to tell.
  }
}
