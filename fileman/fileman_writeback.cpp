// The write-back of a clear copy edited by an outside program.
#include "fileman/chunk_pump.h"
#include "fileman/fileman.h"
#include "fileman/host_source_file.h"
#include "fileman/staged_safe_file.h"
#include "platform/system_error_text.h"
#include "ui/core/translation.h"

void TFileMan::UpdateFromDisk(const QString& diskPath, const QString& enginePath) {
  BeginLogSession();
  // A copy that is gone or cannot be read is a failure: reporting success would let the
  // caller shred the only copy of the user's changes.
  THostSourceFile file(diskPath);
  if (file.Error() != 0) throw Err(Platform::FromUtf8(Platform::SystemErrorMessage(file.Error())));

  EFS::TEFilesystem& safe = *Filesystem;
  const WideString target = enginePath.toStdU16String();
  // The new version keeps the attributes of the old one, a Secured mark set meanwhile too.
  uint16_t attributes = EFS::eaFile;
  if (safe.Exists(target)) {
    attributes = safe.GetAttributes(target);
    if (attributes & EFS::eaDirectory) {
      throw Err(Translation::Translate("A Folder with this name already exists!").toStdU16String());
    }
  }
  const TNewVersionRoom room = RoomForNewVersion(safe, target, file.Size());
  if (room == TNewVersionRoom::None) {
    throw ENoSpaceErr(Translation::Translate("No more free space available").toStdU16String());
  }

  AddLogEntryW(loUpdate, diskPath, enginePath);
  TStagedSafeFile staged(safe, target, attributes, room);
  PumpChunks([&](uint8_t* buffer, uint64_t capacity) { return file.Read(buffer, capacity); },
             [&](const uint8_t* data, uint64_t count) {
               uint64_t written = 0;
               safe.Write(staged.Handle(), data, count, written);
             },
             nullptr, TChunkOverlap::None, file.Size());
  staged.Commit();
  Notify(OnRefresh);
  FlushLog();
}
