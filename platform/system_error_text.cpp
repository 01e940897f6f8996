#include "platform/system_error_text.h"

#include <cstring>

namespace Platform {

std::string SystemErrorMessage(int code) {
  char buffer[256] = {};
  // The GNU variant may return a static string instead of filling the buffer.
  const char* text = strerror_r(code, buffer, sizeof buffer);
  return text ? std::string(text) : std::string("Unknown error");
}

}  // namespace Platform

WideString WindowsErrorText(int code) {
  return Platform::FromUtf8("Windows error " + std::to_string(code) + ": " + Platform::SystemErrorMessage(code) + "\n");
}
