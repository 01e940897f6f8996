#include "ui/message_box.h"

#include <utility>

#include "ui/standard_message_box.h"

namespace {

MessageBoxHandler& CurrentHandler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

DialogButton WideMessageDlg(const QString& text, DialogType type, DialogButtons buttons, int helpContext) {
  const MessageBoxRequest request{type, text, buttons, helpContext};
  const MessageBoxHandler& handler = CurrentHandler();
  return handler ? handler(request) : ShowStandardMessageBox(request);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}
