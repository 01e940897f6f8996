#pragma once
// The errors of streams and files, the kind a class library raises: not the program's own
// errors, so they carry an 8-bit (UTF-8) message and derive from std::runtime_error.
#include <stdexcept>
#include <string>

class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A read that could not obtain all the bytes it asked for.
class EReadError : public EStreamError {
 public:
  EReadError();
};

// A write that could not store all its bytes; code is the system's error number.
class EWriteError : public EStreamError {
 public:
  explicit EWriteError(int code);
};

class EFOpenError : public EStreamError {
 public:
  EFOpenError(const std::string& path, int code);
};

class EFCreateError : public EStreamError {
 public:
  EFCreateError(const std::string& path, int code);
};
