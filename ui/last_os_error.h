#pragma once
// An operating-system failure with the system's error number and message. The message is the
// text before, a blank line, the system's message for the number, a blank line and the text
// after; a missing text leaves out its blank line.
#include <stdexcept>
#include <string>

class ELastOSError : public std::runtime_error {
 public:
  // Takes the number of the last failed system call (errno).
  explicit ELastOSError(const std::string& textBefore = {}, const std::string& textAfter = {});
  ELastOSError(int errorCode, const std::string& textBefore, const std::string& textAfter);

  int ErrorCode;
};
