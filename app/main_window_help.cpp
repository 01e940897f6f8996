// The application's help event: every Help button and help key of the program ends here.
#include "app/help/help_window.h"
#include "app/main_window.h"

namespace {

constexpr int kHelpContext = 1;       // a topic by its context id
constexpr int kHelpContextPopup = 8;  // the same, asked from a pop-up

}  // namespace

bool TfmMain::ApplicationHelp(int command, int data) {
  if (command == 0 && data == 0) {
    if (!helpWindow_) helpWindow_ = new THelpWindow();
    helpWindow_->ShowContents();
  } else if (command == kHelpContext || command == kHelpContextPopup) {
    if (!helpWindow_) helpWindow_ = new THelpWindow();
    helpWindow_->ShowTopic(data);
  }
  return true;
}

void TfmMain::acHelpExecute() { ApplicationHelp(0, 0); }

void TfmMain::CloseHelpWindows() {
  if (helpWindow_) {
    helpWindow_->close();
  }
}
