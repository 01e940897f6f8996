/*
 * Copies one file between engine file systems through a staged target. CopyChecked runs the tests
 * first, then queues the audit record, copies chunk by chunk and commits at the end. CopySafeFile
 * wraps all of it so that engine errors reach the caller converted.
 */
#include "fileman/safe_file_copy.h"

#include "engine/efs_handle_raii.h"
#include "fileman/engine_error_conversion.h"
#include "fileman/fileman.h"
#include "fileman/staged_safe_file.h"
#include "fileman/virtual_buf.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

constexpr size_t kChunkBytes = 0x400000;
constexpr uint16_t kAccessReadWrite = 0x7E0;
constexpr uint16_t kReserved = 1;

void CopyChecked(TFileMan& owner, const TSafeFileCopy& copy, bool overwrite) {
  // This and the Secured test return before the audit record is queued, so a file left out leaves
  // no trace in the log.
  if (!copy.From.Exists(copy.Source)) return;
  const uint16_t attributes = copy.From.GetAttributes(copy.Source);
  if (copy.SkipSecured && (attributes & EFS::eaSecured)) return;
  const uint64_t source = copy.From.Open(copy.Source, kAccessReadWrite, kReserved, EFS::odOpenExisting, EFS::eaFile, 0);
  const EFS::TEFSFileHandleRAII sourceGuard(&copy.From, source);

  if (copy.To.Exists(copy.Destination) && !overwrite) {
    throw TFileMan::EFileExistsErr(Translation::Translate("The File already exists!").toStdU16String());
  }
  uint64_t size = 0;
  copy.From.GetSize(source, size);
  // Measured against the size of the open source; the answer also tells the staged file below how
  // to place the new version.
  const TNewVersionRoom room = RoomForNewVersion(copy.To, copy.Destination, size);
  if (room == TNewVersionRoom::None) {
    throw TFileMan::ENoSpaceErr(Translation::Translate("No more free space available").toStdU16String());
  }

  bool cancel = false;
  owner.AddLogEntry(copy.Operation, copy.Source, copy.Destination);
  TStagedSafeFile target(copy.To, copy.Destination, attributes, room);
  const QString text =
      FillPlaceholders(Translation::Translate("%s to %s"),
                       {QString::fromStdU16String(copy.Source), QString::fromStdU16String(copy.Destination)});
  uint64_t done = 0;
  if (owner.OnFileProgress) owner.OnFileProgress(&owner, text, done, size, cancel);
  {
    const TVirtualBuf<uint8_t> buffer(kChunkBytes);
    // Ends on an empty read, not on the size. If each read fills the buffer, a 10 MiB file takes
    // chunks of 4, 4 and 2 MiB, and progress is reported at 0, 4, 8 and 10.
    for (;;) {
      uint64_t read = 0;
      copy.From.Read(source, buffer.Data(), buffer.Size(), read);
      if (read == 0) break;
      uint64_t written = 0;
      copy.To.Write(target.Handle(), buffer.Data(), read, written);
      done += written;
      if (owner.OnFileProgress) owner.OnFileProgress(&owner, text, done, size, cancel);
      if (cancel) break;
    }
  }
  // A cancelled copy goes with the staging file, and the target keeps its old version unless it
  // was being written over.
  if (cancel) throw TFileMan::Err(Translation::Translate("Operation has been cancelled!").toStdU16String());
  // Set after the last write and before Commit, while the target's handle is still in use here.
  if (copy.CarryTimes) {
    EFS::efs_time_t creation = 0, access = 0, modification = 0;
    copy.From.GetTimesByHandle(source, &creation, &access, &modification);
    copy.To.SetTimes(target.Handle(), creation, access, modification);
  }
  // Reached only when nothing was thrown and the copy was not cancelled.
  target.Commit();
}

}  // namespace

void CopySafeFile(TFileMan& owner, const TSafeFileCopy& copy, bool overwrite) {
  WithEngineErrorsConverted([&] { CopyChecked(owner, copy, overwrite); });
}
