#pragma once
// The file manager's errors, seen by callers as TFileMan::Err and its subclasses. The file
// manager's own messages are translated where they are raised; engine messages pass unchanged.
#include "platform/wide_exception.h"

namespace FileManErrors {

class Err : public EWideException {
 public:
  using EWideException::EWideException;
};

// A target exists and overwriting it was not allowed.
class EFileExistsErr : public Err {
 public:
  using Err::Err;
};

// A file does not fit into the free space of its target.
class ENoSpaceErr : public Err {
 public:
  using Err::Err;
};

}  // namespace FileManErrors
