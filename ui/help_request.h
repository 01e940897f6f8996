#pragma once
// The application's help event: every Help button and help key asks it for a help context.
// The main window installs the handler that opens the topic; without one a request does nothing.
#include <functional>

using HelpHandler = std::function<void(int helpContext)>;

// Replaces the handler and returns the previous one.
HelpHandler SetHelpHandler(HelpHandler handler);

void RequestHelp(int helpContext);
