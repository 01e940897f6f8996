// The step list of an extract: the listed items of the safe and everything below the listed
// folders, each with its path on the disk. A name that cannot name an item on the disk gets no
// disk path, and nothing below it is listed.
#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/host_names.h"
#include "fileman/search_handle_raii.h"

namespace {

void CollectFolderToDisk(TFileMan& owner, const WideString& folder, std::vector<TFileOperation>& steps,
                         const WideString& diskFolder) {
  EFS::TEFilesystem& safe = *owner.Filesystem;
  EFS::EFS_FIND_DATA entry;
  const TEFSSearchHandleRAII search(&safe, safe.FindFirst(folder, entry));
  do {
    if (entry.Name == u"." || entry.Name == u".." ||
        owner.IsAuditLogEntry(QString::fromStdU16String(folder), QString::fromStdU16String(entry.Name))) {
      continue;
    }
    const TFileOperation step{EFS::JoinPath(folder, entry.Name), entry.Size, entry.Attributes,
                              HostChildPath(diskFolder, entry.Name)};
    steps.push_back(step);
    if ((step.Attributes & EFS::eaDirectory) && !step.Destination.empty()) {
      CollectFolderToDisk(owner, step.Source, steps, step.Destination);
    }
  } while (safe.FindNext(search.Handle(), entry));
}

}  // namespace

void TFileMan::BuildExtractList(const QStringList& paths, std::vector<TFileOperation>& steps,
                                const QString& diskFolder) {
  for (const QString& item : paths) {
    const WideString path = Filesystem->ResolvePath(item.toStdU16String());
    if (!Filesystem->Exists(path)) continue;
    TFileOperation step;
    step.Source = path;
    step.Attributes = Filesystem->GetAttributes(path);
    step.Destination = HostChildPath(diskFolder.toStdU16String(), EFS::PathFileName(path));
    Filesystem->GetSizeByPath(path, step.Size);
    steps.push_back(step);
    if ((step.Attributes & EFS::eaDirectory) && !step.Destination.empty()) {
      CollectFolderToDisk(*this, path, steps, step.Destination);
    }
  }
}
