#pragma once
// The per-file engines of the bulk operations hand every engine error on as a file manager
// error with the engine's message, so that their drivers see one family of errors. An engine
// refusal to create an existing target becomes EFileExistsErr, which asks the overwrite question.
#include <utility>

#include "engine/efilesystem.h"
#include "fileman/fileman_errors.h"

template <typename Body>
void WithEngineErrorsConverted(Body&& body) {
  try {
    std::forward<Body>(body)();
  } catch (const EFS::TEFilesystem::FileExistsErr& error) {
    throw FileManErrors::EFileExistsErr(error.Message);
  } catch (const EFS::EFException& error) {
    throw FileManErrors::Err(error.Message);
  }
}
