// Extract: items of the safe into a folder on the PC's disk.
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <optional>
#include <utility>

#include "engine/efstream.h"
#include "fileman/bulk_driver.h"
#include "fileman/bulk_extract.h"
#include "fileman/chunk_pump.h"
#include "fileman/engine_error_conversion.h"
#include "fileman/fileman.h"
#include "fileman/host_commits.h"
#include "fileman/host_file_mapping.h"
#include "fileman/host_folder_syncs.h"
#include "fileman/host_names.h"
#include "fileman/host_source_file.h"
#include "fileman/progress_raii.h"
#include "fileman/staged_host_file.h"
#include "fileman/virtual_buf.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/folder_sync.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

constexpr TBulkDriverStyle kExtractStyle{.ErrorFormat = N_("Error while Extracting %s to %s\n%s"),
                                         .SeriousProblemBox = true,
                                         .ReportsTotalProgress = true,
                                         .QuestionNamesDestination = true,
                                         .ShowsUnhandledExceptions = true,
                                         .ReadsSafeSourcesAhead = true};

// A folder that is there is kept; a file or a link in its place is not taken for it. Whether
// the folder was made.
bool MakeHostFolder(const WideString& destination) {
  const std::string path = HostPathBytes(QString::fromStdU16String(destination));
  Platform::TFileStatus status;
  if (Platform::PathStatus(path, Platform::TLinks::Refuse, status) == 0 && status.Kind == Platform::TFileKind::Folder)
    return false;
  if (const int error = Platform::MakeFolder(path, 0777)) {
    throw TFileMan::Err(Platform::FromUtf8(Platform::SystemErrorMessage(error)));
  }
  return true;
}

// A file up to this size is read whole into memory and written to the disk on a sync thread, so
// that the safe's reads of the next files never wait for the disk.
constexpr uint64_t kInMemoryFileBytes = 1 << 20;

// What an extracted file takes along from its item besides its bytes.
struct TExtractedDetails {
  int64_t access;
  int64_t modification;
  uint32_t winAttributes;
};

void Apply(TStagedHostFile& target, const TExtractedDetails& details) {
  target.SetTimes(details.access, details.modification);
  target.SetAttributes(details.winAttributes);
}

// Points the file manager's extracts at the operation's own state while it runs.
class TBulkExtractInUse {
 public:
  TBulkExtractInUse(TBulkExtract*& slot, TBulkExtract& bulk) : slot_(slot) { slot_ = &bulk; }
  ~TBulkExtractInUse() { slot_ = nullptr; }
  TBulkExtractInUse(const TBulkExtractInUse&) = delete;
  TBulkExtractInUse& operator=(const TBulkExtractInUse&) = delete;

 private:
  TBulkExtract*& slot_;
};

}  // namespace

void TFileMan::ExtractItems(const QStringList& paths, const QString& diskFolder) {
  const TProgressRAII progress(this, Translation::Translate("Extracting Files"));
  TBulkDriver driver(*this, kExtractStyle);
  driver.ReportPreparing();
  std::vector<TFileOperation> steps;
  BuildExtractList(paths, steps, diskFolder);
  TBulkExtract bulk;
  // The folders of the files that took their places are synced at the end; a file whose commit
  // failed behind the steps is reported as its own step would have been, and ends the run. As
  // with the steps, only the failure that ends the run is shown.
  const auto reportedCommitFailure = [&driver, &bulk] {
    for (const TFileOperation& step : bulk.Commits().TakeCommitted())
      bulk.FolderSyncs().Add(Platform::FolderOf(HostPathBytes(QString::fromStdU16String(step.Destination))), step);
    const std::optional<THostCommitFailure> failure = bulk.Commits().TakeFailure();
    if (!failure || driver.Failed()) return false;
    try {
      std::rethrow_exception(failure->Error);
    } catch (const Err& error) {
      driver.ShowFailure(failure->Step, error.Message);
    }
    return true;
  };
  {
    const TBulkExtractInUse inUse(bulkExtract_, bulk);
    driver.Run(steps, [&](const TFileOperation& step, bool overwrite) {
      if (reportedCommitFailure()) return;
      if (step.Destination.empty()) {
        throw Err(Translation::Translate("This name cannot be used for a file or folder on the PC!").toStdU16String());
      }
      if (Filesystem->GetAttributes(step.Source) & EFS::eaDirectory) {
        if (MakeHostFolder(step.Destination))
          bulk.FolderSyncs().Add(Platform::FolderOf(HostPathBytes(QString::fromStdU16String(step.Destination))), step);
      } else {
        ExtractFile(step.Source, step.Destination, overwrite);
      }
    });
  }
  // Also after a failure or a cancel: the files written before it are complete and take their
  // places, and their names must stay.
  bulk.Commits().Finish();
  reportedCommitFailure();
  bulk.FolderSyncs().SyncAll([&driver](const TFileOperation& step, int error) {
    driver.ShowFailure(step, Platform::FromUtf8(Platform::SystemErrorMessage(error)));
  });
}

void TFileMan::ExtractFile(const WideString& source, const WideString& destination, bool overwrite) {
  WithEngineErrorsConverted([&] {
    const uint16_t attributes = Filesystem->GetAttributes(source);
    if (attributes & EFS::eaSecured) return;
    const QString destinationPath = QString::fromStdU16String(destination);
    // A file of the same name still on its way decides whether the name is taken.
    if (bulkExtract_ && bulkExtract_->Commits().Pending(destination)) bulkExtract_->Commits().Finish();
    // A bulk extract looks up the target's name while it opens and reads the file from the safe;
    // nothing is asked, logged or written before the answer, and a failure of the safe's side
    // waits for it too, so that an existing target is asked about first, as it always was.
    bool destinationChecked = false;
    const auto checkDestination = [&] {
      if (std::exchange(destinationChecked, true)) return;
      const bool exists = bulkExtract_ ? bulkExtract_->TargetProbe().Exists() : HostPathExists(destinationPath);
      if (exists && !overwrite) {
        throw EFileExistsErr(Translation::Translate("The File already exists!").toStdU16String());
      }
      AddLogEntry(loExtract, source, destination);
    };
    if (bulkExtract_) {
      bulkExtract_->TargetProbe().Begin(destinationPath);
    } else {
      checkDestination();
    }
    try {
      EFS::TEFStream stream(source, EFS::TEFStream::fmOpenRead, Filesystem.get());
      const auto size = static_cast<uint64_t>(stream.Size());
      TFileProgressReport report(
          *this,
          FillPlaceholders(Translation::Translate("%s to %s"), {QString::fromStdU16String(source), destinationPath}),
          size);
      const auto cancelled = [&report] {
        // A cancelled extract goes with the staging file; an existing disk file keeps its old version.
        if (report.Cancelled()) throw Err(Translation::Translate("Operation has been cancelled!").toStdU16String());
      };
      const auto readDetails = [&] {
        EFS::efs_time_t creation = 0, access = 0, modification = 0;
        Filesystem->GetTimes(source, &creation, &access, &modification);
        // Read as unsigned, as the engine's times are everywhere: a stored -1 is a day in 2106.
        return TExtractedDetails{static_cast<uint32_t>(access), static_cast<uint32_t>(modification),
                                 EfsToWinAttributes(attributes)};
      };
      const TFileOperation step{source, size, attributes, destination};

      if (bulkExtract_ && size <= kInMemoryFileBytes) {
        auto bytes = std::make_shared<TVirtualBuf<uint8_t>>(std::max<uint64_t>(size, 1));
        uint64_t count = 0;
        while (count < size) {
          const auto read =
              static_cast<uint64_t>(stream.Read(bytes->Data() + count, static_cast<int32_t>(size - count)));
          if (read == 0) break;
          count += read;
        }
        // The file is reported once its target is known to be free for it.
        checkDestination();
        if (count > 0) {
          report.Report(count);
          cancelled();
        }
        bulkExtract_->Commits().Add(step, [bytes, count, destinationPath, details = readDetails()] {
          TStagedHostFile target(destinationPath, 0666);
          target.Write(bytes->Data(), count);
          Apply(target, details);
          target.Commit(Platform::TFolderSync::ByCaller);
        });
        return;
      }

      checkDestination();
      auto target = std::make_unique<TStagedHostFile>(destinationPath, 0666);
      PumpChunks(
          SafeStreamReader(stream), [&](const uint8_t* data, uint64_t count) { target->Write(data, count); }, &report,
          TChunkOverlap::WriteBehind, size);
      cancelled();
      Apply(*target, readDetails());
      if (!bulkExtract_) {
        target->Commit();
        return;
      }
      // The disk makes this file durable while the safe gives the next ones.
      bulkExtract_->Commits().Add(step, [target = std::shared_ptr<TStagedHostFile>(std::move(target))] {
        target->Commit(Platform::TFolderSync::ByCaller);
      });
    } catch (...) {
      checkDestination();
      throw;
    }
  });
}
