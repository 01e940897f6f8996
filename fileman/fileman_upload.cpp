// Upload: files and folders of the PC's disks into the current folder of the safe.
#include <cerrno>
#include <exception>

#include "fileman/bulk_driver.h"
#include "fileman/chunk_pump.h"
#include "fileman/engine_error_conversion.h"
#include "fileman/fileman.h"
#include "fileman/host_file_mapping.h"
#include "fileman/host_names.h"
#include "fileman/host_source_file.h"
#include "fileman/progress_raii.h"
#include "fileman/staged_safe_file.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

constexpr TBulkDriverStyle kUploadStyle{.ErrorFormat = N_("Error Copying %s to %s\n%s"),
                                        .SeriousProblemBox = false,
                                        .ReportsTotalProgress = true,
                                        .QuestionNamesDestination = true,
                                        .ShowsUnhandledExceptions = true,
                                        .ReadsHostSourcesAhead = true};

QString StepText(const WideString& source, const WideString& destination) {
  return FillPlaceholders(Translation::Translate("%s to %s"),
                          {VisibleHostName(QString::fromStdU16String(source)), QString::fromStdU16String(destination)});
}

// A folder of the disk becomes a folder of the safe; one that is there already takes the
// folder's contents as they come. Its report carries the run's stop flag.
void UploadFolder(TFileMan& owner, const TFileOperation& step, bool& stop) {
  RequireNameStorableInSafe(QString::fromStdU16String(step.Source));
  EFS::TEFilesystem& safe = *owner.Filesystem;
  if (safe.Exists(step.Destination)) {
    if (safe.GetAttributes(step.Destination) & EFS::eaDirectory) return;
    throw TFileMan::Err(Translation::Translate("A File with that name already exists!").toStdU16String());
  }
  if (owner.OnFileProgress) owner.OnFileProgress(&owner, StepText(step.Source, step.Destination), 100, 0, stop);
  safe.MakeDir(step.Destination);
}

}  // namespace

void TFileMan::UploadItems(const QStringList& paths) {
  const TProgressRAII progress(this, Translation::Translate("Uploading Files"));
  TBulkDriver driver(*this, kUploadStyle);
  driver.ReportPreparing();
  std::vector<TFileOperation> steps;
  BuildUploadList(paths, steps, QString::fromStdU16String(Filesystem->GetCurrentDir()));
  driver.Run(steps, [this, &driver](const TFileOperation& step, bool overwrite) {
    if (HostItemKind(QString::fromStdU16String(step.Source)) == THostItemKind::Folder) {
      UploadFolder(*this, step, driver.StopFlag());
    } else {
      UploadFile(step.Source, step.Destination, overwrite);
    }
  });
}

// A failure of the standard library on the way (memory, a conversion) fails this file like any other.
void TFileMan::UploadFile(const WideString& source, const WideString& destination, bool overwrite) try {
  WithEngineErrorsConverted([&] {
    const QString sourcePath = QString::fromStdU16String(source);
    THostSourceFile file(sourcePath);
    // Gone, or not a file at all: nothing to read, and nothing to say.
    if (file.Error() == ENOENT || file.Error() == EISDIR || file.Error() == EINVAL) return;
    RequireNameStorableInSafe(sourcePath);
    if (file.Error() != 0) {
      ShowBox(TPromptType::Information,
              FillPlaceholders(Translation::Translate("Error while Copying File %s\n"), {VisibleHostName(sourcePath)}) +
                  QString::fromStdString(Platform::SystemErrorMessage(file.Error())),
              TPromptButton::OK, 0);
      return;
    }

    EFS::TEFilesystem& safe = *Filesystem;
    if (safe.Exists(destination) && !overwrite) {
      throw EFileExistsErr(Translation::Translate("The File already exists!").toStdU16String());
    }
    const uint64_t size = file.Size();
    const TNewVersionRoom room = RoomForNewVersion(safe, destination, size);
    if (room == TNewVersionRoom::None) {
      throw ENoSpaceErr(Translation::Translate("No more free space available").toStdU16String());
    }

    TFileProgressReport report(*this, StepText(source, destination), size);
    report.Report(0);
    AddLogEntry(loUpload, VisibleHostName(sourcePath).toStdU16String(), destination);
    TStagedSafeFile target(safe, destination, WinToEfsAttributes(ReadDiskAttributes(sourcePath)), room);
    PumpChunks([&](uint8_t* buffer, uint64_t capacity) { return file.Read(buffer, capacity); },
               [&](const uint8_t* data, uint64_t count) {
                 uint64_t written = 0;
                 safe.Write(target.Handle(), data, count, written);
               },
               &report, TChunkOverlap::ReadAhead, size);
    // A cancelled upload goes with the staging file, and an existing target keeps its old
    // version unless it was being written over.
    if (report.Cancelled()) throw Err(Translation::Translate("Operation has been cancelled!").toStdU16String());
    EFS::efs_time_t creation = 0, access = 0, modification = 0;
    file.EngineTimes(creation, access, modification);
    safe.SetTimes(target.Handle(), creation, access, modification);
    target.Commit();
  });
} catch (const std::exception& error) {
  throw Err(Platform::FromUtf8(error.what()));
}
