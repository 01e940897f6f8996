/*
 * Builds the whole exception text before the base class is constructed, since a runtime_error's
 * message cannot be changed afterwards.
 */
#include "ui/last_os_error.h"

#include <cerrno>

#include "platform/system_error_text.h"

namespace {

std::string MessageOf(int errorCode, const std::string& textBefore, const std::string& textAfter) {
  std::string message;
  if (!textBefore.empty()) {
    message = textBefore + "\n\n";
  }
  message += Platform::SystemErrorMessage(errorCode);
  if (!textAfter.empty()) {
    message += "\n\n" + textAfter;
  }
  return message;
}

}  // namespace

// The number is read once and passed on, so the message and ErrorCode agree even if building the
// text changes errno.
ELastOSError::ELastOSError(const std::string& textBefore, const std::string& textAfter)
    : ELastOSError(errno, textBefore, textAfter) {}

ELastOSError::ELastOSError(int errorCode, const std::string& textBefore, const std::string& textAfter)
    : std::runtime_error(MessageOf(errorCode, textBefore, textAfter)), ErrorCode(errorCode) {}
