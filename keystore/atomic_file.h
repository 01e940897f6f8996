#pragma once
// Saving a file of the key store so that a failure or a crash at any moment leaves the old file
// or the new one whole, never a truncated file or none (see platform/atomic_replace.h for how).
#include <cstdint>
#include <functional>
#include <string>

#include "keystore/stream.h"
#include "platform/atomic_replace.h"

using TSaveStep = Platform::TReplaceStep;

// Called before each step: a non-zero system error number makes that step fail as if the
// system had returned it. Lets tests fail a save at every point.
using TSaveFaultHook = Platform::TReplaceFaultHook;

// Writes the new contents through writeContents, then puts them in place of the file at path.
// fatAttributes are added where the folder is on FAT (best effort). Raises EFCreateError when
// the file cannot be created or put in place, EWriteError when its bytes cannot be stored.
void ReplaceFile(const std::string& path, const std::function<void(TStream&)>& writeContents, uint32_t fatAttributes,
                 const TSaveFaultHook& fault = {});

// The temporary file that ReplaceFile writes beside path.
std::string TemporaryPathFor(const std::string& path);
