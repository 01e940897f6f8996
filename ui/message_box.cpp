/*
 * Both WideMessageDlg forms pack their arguments into a request for Show, which calls the
 * installed handler or, when none is set, the standard box.
 */
#include "ui/message_box.h"

#include <utility>

#include "ui/standard_message_box.h"

namespace {

// The static is built on first use, so a handler can be set even while other files' statics are
// still being initialised.
MessageBoxHandler& CurrentHandler() {
  static MessageBoxHandler handler;
  return handler;
}

}  // namespace

namespace {

DialogButton Show(const MessageBoxRequest& request) {
  const MessageBoxHandler& handler = CurrentHandler();
  return handler ? handler(request) : ShowStandardMessageBox(request);
}

}  // namespace

DialogButton WideMessageDlg(const QString& text, DialogType type, DialogButtons buttons, int helpContext) {
  return Show({type, text, buttons, helpContext});
}

DialogButton WideMessageDlg(const QString& text, DialogType type, DialogButtons buttons, int helpContext,
                            DialogButton defaultButton) {
  return Show({type, text, buttons, helpContext, defaultButton});
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler) {
  return std::exchange(CurrentHandler(), std::move(handler));
}
