// The step lists of copies inside the safe and of backup and restore copies: each listed item
// with everything below it, a folder's step before its contents. The audit log is never listed.
#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/search_handle_raii.h"

// Appends to steps without clearing them. A path that does not exist is passed over silently, and
// one listed twice gets its steps twice.
void TFileMan::BuildCopyList(const QStringList& paths, std::vector<TFileOperation>& steps,
                             const QString& destinationRoot, bool keepPaths) {
  const WideString root = destinationRoot.toStdU16String();
  for (const QString& item : paths) {
    // Resolved first, because the audit log check and keepPaths both work on the item's whole
    // path.
    const WideString path = Filesystem->ResolvePath(item.toStdU16String());
    if (!Filesystem->Exists(path) || IsAuditLogName(EFS::PathDirName(path), EFS::PathFileName(path))) continue;
    TFileOperation step;
    step.Source = path;
    step.Attributes = Filesystem->GetAttributes(path);
    // For "/Docs/a.txt" and the root "/Backup", keepPaths gives "/Backup/Docs/a.txt"; without it
    // the result is "/Backup/a.txt".
    step.Destination =
        keepPaths ? EFS::CanonicalPath(EFS::JoinPath(root, path)) : EFS::JoinPath(root, EFS::PathFileName(path));
    Filesystem->GetSizeByPath(path, step.Size);
    steps.push_back(step);
    if (step.Attributes & EFS::eaDirectory) CollectFolder(path, steps, step.Destination);
  }
}

// Walks depth first, holding one search handle open per folder level until that level is done.
void TFileMan::CollectFolder(const WideString& folder, std::vector<TFileOperation>& steps,
                             const WideString& destinationFolder) {
  EFS::EFS_FIND_DATA entry;
  const TEFSSearchHandleRAII search(Filesystem.get(), Filesystem->FindFirst(folder, entry));
  do {
    // Following "." would enter the same folder again without end.
    if (entry.Name == u"." || entry.Name == u".." || IsAuditLogName(folder, entry.Name)) continue;
    TFileOperation step{EFS::JoinPath(folder, entry.Name), entry.Size, entry.Attributes,
                        EFS::JoinPath(destinationFolder, entry.Name)};
    steps.push_back(step);
    // Passes the local step's strings, not those of steps.back(), since the recursion grows the
    // vector and could move its elements.
    if (entry.Attributes & EFS::eaDirectory) CollectFolder(step.Source, steps, step.Destination);
  } while (Filesystem->FindNext(search.Handle(), entry));
}
