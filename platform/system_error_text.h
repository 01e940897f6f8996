#pragma once
// The text of a system error number, in the format every container and thread error carries.
#include "platform/wide_string.h"

namespace Platform {

// The system's own message for an errno value, as strerror_r gives it.
std::string SystemErrorMessage(int code);

}  // namespace Platform

// "Windows error %d: %s" followed by a line break, as the system's message formatter ends its texts.
WideString WindowsErrorText(int code);
