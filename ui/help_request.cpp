/*
 * Keeps one handler for the whole process in a function-local static, created on first use.
 */
#include "ui/help_request.h"

#include <utility>

namespace {

HelpHandler& CurrentHandler() {
  static HelpHandler handler;
  return handler;
}

}  // namespace

HelpHandler SetHelpHandler(HelpHandler handler) { return std::exchange(CurrentHandler(), std::move(handler)); }

void RequestHelp(int helpContext) {
  if (const HelpHandler& handler = CurrentHandler()) {
    handler(helpContext);
  }
}
