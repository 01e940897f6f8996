#pragma once
// Base of the program's own errors outside the engine. Its one member is the message, already
// translated by whoever raises it; an empty message asks the catcher to show no box.
#include "platform/wide_string.h"

class EWideException {
 public:
  explicit EWideException(WideString message) : Message(std::move(message)) {}
  explicit EWideException(const char16_t* message) : Message(message ? message : u"") {}
  EWideException(const EWideException&) = default;
  EWideException& operator=(const EWideException&) = default;
  virtual ~EWideException() = default;

  WideString Message;
};
