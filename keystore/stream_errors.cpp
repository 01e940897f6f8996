/*
 * Composes the messages in the constructors, from fixed text plus the path and the system's
 * wording where the error has them. The error number survives only as text, so a handler cannot
 * query it.
 */
#include "keystore/stream_errors.h"

#include "platform/system_error_text.h"

EReadError::EReadError() : EStreamError("Stream read error") {}

EWriteError::EWriteError(int code) : EStreamError("Stream write error. " + Platform::SystemErrorMessage(code)) {}

EFOpenError::EFOpenError(const std::string& path, int code)
    : EStreamError("Cannot open file \"" + path + "\". " + Platform::SystemErrorMessage(code)) {}

EFCreateError::EFCreateError(const std::string& path, int code)
    : EStreamError("Cannot create file \"" + path + "\". " + Platform::SystemErrorMessage(code)) {}
