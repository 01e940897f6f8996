// The step list of an upload: the listed disk items and everything below the listed folders.
#include <QDir>
#include <QFileInfo>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/host_names.h"
#include "fileman/host_source_file.h"

namespace {

void AppendDiskItem(const QString& path, uint64_t size, const WideString& destination,
                    std::vector<TFileOperation>& steps);

// Depth first, a folder's step before its contents; by name, so that a run is repeatable.
void CollectDiskFolder(const QString& folder, std::vector<TFileOperation>& steps, const WideString& destinationFolder) {
  const QFileInfoList entries = QDir(folder).entryInfoList(
      QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
  for (const QFileInfo& entry : entries) {
    AppendDiskItem(entry.filePath(), static_cast<uint64_t>(entry.size()),
                   EFS::JoinPath(destinationFolder, entry.fileName().toStdU16String()), steps);
  }
}

void AppendDiskItem(const QString& path, uint64_t size, const WideString& destination,
                    std::vector<TFileOperation>& steps) {
  const THostItemKind kind = HostItemKind(path);
  if (kind == THostItemKind::Other) return;
  steps.push_back({path.toStdU16String(), kind == THostItemKind::File ? size : 0, 0, destination});
  if (kind == THostItemKind::Folder) CollectDiskFolder(path, steps, destination);
}

}  // namespace

void TFileMan::BuildUploadList(const QStringList& paths, std::vector<TFileOperation>& steps,
                               const QString& destinationFolder) {
  for (const QString& path : paths) {
    const QString name = HostFileName(path);
    if (name.isEmpty()) continue;
    // The listed items themselves go without a size: the upload reads it when it copies them.
    AppendDiskItem(path, 0, EFS::JoinPath(destinationFolder.toStdU16String(), name.toStdU16String()), steps);
  }
}
