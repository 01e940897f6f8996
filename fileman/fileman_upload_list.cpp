// The step list of an upload: the listed disk items and everything below the listed folders.
#include <algorithm>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/host_names.h"
#include "fileman/host_source_file.h"
#include "platform/file_names.h"
#include "platform/file_status.h"

namespace {

void AppendDiskItem(const QString& path, uint64_t size, const WideString& destination,
                    std::vector<TFileOperation>& steps);

// Depth first, a folder's step before its contents; by name, so that a run is repeatable. Every
// name is taken, also one that is not valid UTF-8 (see HostPathFromBytes).
void CollectDiskFolder(const QString& folder, std::vector<TFileOperation>& steps, const WideString& destinationFolder) {
  std::vector<std::string> listed;
  if (Platform::ListFolderNames(HostPathBytes(folder), listed) != 0) return;
  QStringList names;
  for (const std::string& name : listed) names << HostPathFromBytes(name);
  std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
    const int order = a.compare(b, Qt::CaseInsensitive);
    return order != 0 ? order < 0 : a < b;
  });
  for (const QString& name : names) {
    const QString path = folder + u'/' + name;
    Platform::TFileStatus status;
    const uint64_t size = Platform::PathStatus(HostPathBytes(path), Platform::TLinks::Follow, status) == 0
                              ? static_cast<uint64_t>(status.Size)
                              : 0;
    AppendDiskItem(path, size, EFS::JoinPath(destinationFolder, VisibleHostName(name).toStdU16String()), steps);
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
    AppendDiskItem(path, 0, EFS::JoinPath(destinationFolder.toStdU16String(), VisibleHostName(name).toStdU16String()),
                   steps);
  }
}
