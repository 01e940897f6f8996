/*
 * Builds the message for an integrity failure from one long translatable format.
 */
#include "ui/core/serious_problem.h"

#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

// The text is itself the catalogue key: change one character and it shows untranslated until the
// catalogues follow.
constexpr const char* kSeriousProblemText =
    N_("The Kelvane application encountered a serious problem:\n\n%s\n\nActions that may have caused this error "
       "include:\n\n- improper removal of the USB device while the application is running\n- shutting off the PC "
       "without first quitting the application\n- hardware or operating system failure while the application is "
       "running\n\nThe application was able to partially recover from this crash and restore\nat least some of "
       "your data. You should now login at the admin level and:\n\n- backup all the data you wish to save\n- "
       "reformat the EFS file system\n- restore from the backup\n\nClick HELP for information on available support "
       "options.");

}  // namespace

QString SeriousProblemText(const QString& failure) {
  // Translation comes first, because the catalogue would not know the text with the failure
  // already in it.
  return FillPlaceholders(Translation::Translate(kSeriousProblemText), {failure});
}
