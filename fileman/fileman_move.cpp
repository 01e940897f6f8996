// Moving items inside the safe: each item, with everything below it, renamed into a folder.
#include "engine/path.h"
#include "fileman/bulk_driver.h"
#include "fileman/engine_error_conversion.h"
#include "fileman/fileman.h"
#include "fileman/progress_raii.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

// Each failure box names the item and the destination folder.
constexpr TBulkDriverStyle kMoveStyle{N_("Error while Moving %s to %s\n%s"), true, false};

}  // namespace

void TFileMan::MoveItems(const QStringList& paths, const QString& destinationFolder) {
  const TProgressRAII progress(this, Translation::Translate("Moving Files"));
  std::vector<TFileOperation> steps;
  for (const QString& path : paths) steps.push_back({path.toStdU16String(), 0, 0, destinationFolder.toStdU16String()});
  TBulkDriver(*this, kMoveStyle).Run(steps, [this](const TFileOperation& step, bool overwrite) {
    MoveItem(step.Source, step.Destination, overwrite);
  });
}

void TFileMan::MoveItem(const WideString& spelledPath, const WideString& spelledFolder, bool overwrite) {
  // Compared as the engine resolves them: "/d/../f" is "/f", and removing "the existing
  // destination" would remove the item itself.
  const WideString path = Filesystem->ResolvePath(spelledPath);
  const WideString destinationFolder = Filesystem->ResolvePath(spelledFolder);
  if (path == destinationFolder)
    throw Err(Translation::Translate("Cannot move a Folder into itself!").toStdU16String());
  WithEngineErrorsConverted([&] {
    if (!Filesystem->Exists(path)) return;
    const WideString destination = EFS::JoinPath(destinationFolder, EFS::PathFileName(path));
    if (destination == path)
      throw Err(Translation::Translate("Cannot move a File or Folder to itself!").toStdU16String());
    // Refusals of the rename that an existing target must not be removed for.
    if (EFS::PathFileName(EFS::CanonicalPath(path)).empty()) throw Err(EFS::FilesystemErrors::kRootCannotMove);
    if (Filesystem->IsInside(path, destinationFolder)) throw Err(EFS::FilesystemErrors::kMoveIntoItself);

    bool cancel = false;
    if (OnFileProgress) {
      OnFileProgress(this,
                     FillPlaceholders(Translation::Translate("%s to %s"),
                                      {QString::fromStdU16String(path), QString::fromStdU16String(destination)}),
                     100, 100, cancel);
    }
    if (Filesystem->Exists(destination)) {
      if (!overwrite) throw EFileExistsErr(Translation::Translate("The File already exists!").toStdU16String());
      Filesystem->Remove(destination);
    }
    AddLogEntry(loMove, path, destinationFolder);
    Filesystem->Rename(path, destination);
    // The item has been moved already and stays moved.
    if (cancel) throw Err(Translation::Translate("Operation has been cancelled!").toStdU16String());
  });
}
