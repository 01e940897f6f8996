#pragma once
// The per-file engine of copy, backup and restore: one file of an engine file system copied
// to a full path in the same or another one, in 4 MiB chunks with progress and cancel. The new
// version replaces an existing target only once it is complete (TStagedSafeFile), so a refused
// space test, a cancel or a failure leave the old version as it was; only where the safe has no
// room for both is the old version written over, and then lost should the copy not complete.
#include "engine/efilesystem.h"
#include "fileman/audit_log_format.h"
#include "platform/wide_string.h"

class TFileMan;

struct TSafeFileCopy {
  EFS::TEFilesystem& From;
  WideString Source;
  EFS::TEFilesystem& To;
  WideString Destination;
  // The audit record queued, in the owner's log, before the target is written.
  TLogOperation Operation;
  // Whether the source's three times go to the target; otherwise it has the times of the copy.
  bool CarryTimes;
  // Whether a Secured file is left out, without a word and without an audit record.
  bool SkipSecured;
};

// A missing source is no failure: nothing happens. Raises TFileMan::EFileExistsErr ("The File
// already exists!") for an existing target without overwrite, TFileMan::ENoSpaceErr ("No more
// free space available") when the file does not fit, TFileMan::Err ("Operation has been
// cancelled!") on cancel, and TFileMan::Err with the engine's message for any engine error.
void CopySafeFile(TFileMan& owner, const TSafeFileCopy& copy, bool overwrite);
