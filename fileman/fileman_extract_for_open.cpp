// The clear copy of one file for an outside program.
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "engine/efstream.h"
#include "engine/path.h"
#include "fileman/chunk_pump.h"
#include "fileman/fileman.h"
#include "fileman/host_source_file.h"
#include "fileman/progress_raii.h"
#include "fileman/staged_host_file.h"
#include "platform/host_file.h"
#include "platform/system_error_text.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

// The bytes a new copy may count on: the disk's free bytes plus an old copy it replaces.
uint64_t HostSpaceForNewVersion(const QString& path) {
  const QFileInfo info(path);
  const std::optional<uint64_t> freeBytes = Platform::DiskFreeBytes(QFile::encodeName(info.path()).toStdString());
  if (!freeBytes) throw TFileMan::Err(Platform::FromUtf8(Platform::SystemErrorMessage(errno)));
  const bool replacesFile = info.isFile() && !info.isSymLink();
  return *freeBytes + (replacesFile ? static_cast<uint64_t>(info.size()) : 0);
}

}  // namespace

void TFileMan::ExtractForOpen(const QString& name, const QString& diskPath) {
  const TProgressRAII progress(this, Translation::Translate("Extracting File"));
  const WideString safePath = EFS::JoinPath(Filesystem->GetCurrentDir(), name.toStdU16String());
  if (!Filesystem->Exists(safePath)) return;
  // Every way to a clear copy for an outside program passes here, so the mark is kept here.
  if (Filesystem->GetAttributes(safePath) & EFS::eaSecured) {
    throw Err(Translation::Translate("This document is Secured and cannot be opened using an external application!")
                  .toStdU16String());
  }
  if (HostPathExists(diskPath) &&
      ShowBox(
          TPromptType::Confirmation,
          FillPlaceholders(Translation::Translate("File %s already exists!\nDo you want to overwrite it?"), {diskPath}),
          TPromptButton::Yes | TPromptButton::No, 0) != TPromptButton::Yes) {
    return;
  }
  try {
    uint64_t size = 0;
    Filesystem->GetSizeByPath(safePath, size);
    if (size > HostSpaceForNewVersion(diskPath)) {
      throw ENoSpaceErr(Translation::Translate("No more free space available!").toStdU16String());
    }
    EFS::TEFStream stream(safePath, EFS::TEFStream::fmOpenRead, Filesystem.get());
    // Only its owner may read the clear copy.
    TStagedHostFile target(diskPath, 0600, TStagedContent::ClearCopy);
    AddLogEntry(loOpen, safePath, diskPath.toStdU16String());
    const uint64_t streamSize = static_cast<uint64_t>(stream.Size());
    TFileProgressReport report(*this, FillPlaceholders(Translation::Translate("%s to %s"), {name, diskPath}),
                               streamSize);
    PumpChunks(
        SafeStreamReader(stream), [&](const uint8_t* data, uint64_t count) { target.Write(data, count); }, &report,
        TChunkOverlap::None, streamSize);
    // A cancelled copy goes, shredded, with the staging file; an old copy stays as it was.
    if (report.Cancelled()) throw Err(Translation::Translate("Operation has been cancelled!").toStdU16String());
    target.Commit();
  } catch (const EFS::EFException& error) {
    throw Err(FillPlaceholders(Translation::Translate("Error while Copying File %s to %s\n%s"),
                               {name, diskPath, QString::fromStdU16String(error.Message)})
                  .toStdU16String());
  }
}
