#pragma once
// Root classes of every engine error. Each engine class that can fail nests its own Err.
#include "platform/wide_string.h"

namespace EFS {

class EFException {
 public:
  explicit EFException(WideString message) : Message(std::move(message)) {}
  explicit EFException(const char16_t* message) : Message(message ? message : u"") {}
  EFException(const EFException&) = default;
  EFException& operator=(const EFException&) = default;
  virtual ~EFException() = default;

  WideString Message;
};

// The container or one of its blocks or inodes cannot be trusted.
class EFIntegrityException : public EFException {
 public:
  using EFException::EFException;
  EFIntegrityException() : EFException(u"Incorrect filesystem signature!") {}
};

// Ends a worker thread: carries the message of the error that ended it.
class EFFatalException : public EFException {
 public:
  using EFException::EFException;
  EFFatalException() : EFException(u"Unhandled exception") {}
};

}  // namespace EFS
