// Copying items inside the safe: files and folders with their contents into a folder.
#include "engine/path.h"
#include "fileman/bulk_driver.h"
#include "fileman/fileman.h"
#include "fileman/progress_raii.h"
#include "fileman/safe_file_copy.h"
#include "ui/core/translation.h"

namespace {

constexpr TBulkDriverStyle kCopyStyle{N_("Error Copying %s to %s\n%s"), true, true};

[[noreturn]] void RefuseCopyIntoItself() {
  throw TFileMan::Err(Translation::Translate("Cannot copy Folder into itself!").toStdU16String());
}

}  // namespace

void TFileMan::CopyItems(const QStringList& paths, const QString& destinationFolder) {
  const TProgressRAII progress(this, Translation::Translate("Copying Files"));
  TBulkDriver driver(*this, kCopyStyle);
  driver.ReportPreparing();
  std::vector<TFileOperation> steps;
  // The list is complete before the first step runs, so folders made by this copy are not picked
  // up as sources.
  BuildCopyList(paths, steps, destinationFolder, false);
  driver.Run(steps, [this](const TFileOperation& step, bool overwrite) {
    if (!(Filesystem->GetAttributes(step.Source) & EFS::eaDirectory)) {
      CopyFileInSafe(step.Source, step.Destination, overwrite);
      return;
    }
    // A folder copied to itself or below itself would take in its own copy.
    if (Filesystem->IsInside(step.Source, step.Destination) ||
        Filesystem->IsInside(step.Source, EFS::PathDirName(step.Destination))) {
      // Copying "/A" into "/A/B" gives the destination "/A/B/A", whose parent lies inside the
      // source, so the step is refused before MakeDir.
      RefuseCopyIntoItself();
    }
    // A folder already there is kept and the copy merges into it; its own step comes before those
    // of its contents, which need it.
    if (!Filesystem->Exists(step.Destination)) Filesystem->MakeDir(step.Destination);
  });
}

void TFileMan::CopyFileInSafe(const WideString& source, const WideString& destination, bool overwrite) {
  // The check in CopyItems covers folders only, so files get theirs here.
  if (Filesystem->IsInside(source, destination)) RefuseCopyIntoItself();
  // The last flag is the one backup and restore fill from SkipsSecured; false means Secured files
  // are copied at every access level.
  CopySafeFile(*this, {*Filesystem, source, *Filesystem, destination, loCopy, false, false}, overwrite);
}
