#include "fileman/serious_problem_box.h"

#include "fileman/fileman.h"
#include "fileman/fileman_text.h"

namespace {

constexpr int kIntegrityHelpContext = 8001;

constexpr const char* kSeriousProblemText =
    "The Kelvane application encountered a serious problem:\n\n%s\n\nActions that may have caused this error "
    "include:\n\n- improper removal of the USB device while the application is running\n- shutting off the PC "
    "without first quitting the application\n- hardware or operating system failure while the application is "
    "running\n\nThe application was able to partially recover from this crash and restore\nat least some of "
    "your data. You should now login at the admin level and:\n\n- backup all the data you wish to save\n- "
    "reformat the EFS file system\n- restore from the backup\n\nClick HELP for information on available support "
    "options.";

}  // namespace

void ShowSeriousProblemBox(TFileMan& owner, const WideString& message) {
  owner.ShowBox(TPromptType::Warning,
                FillPlaceholders(TranslateFileManText(kSeriousProblemText), {QString::fromStdU16String(message)}),
                TPromptButton::OK | TPromptButton::Help, kIntegrityHelpContext);
}
