// The removal of staging files left by a crash, once per mount.
#include <vector>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/search_handle_raii.h"
#include "fileman/staged_safe_file.h"

namespace {

// Lists one folder: its subfolders go onto the stack, its staging files into leftovers. The
// shared folder walk is no use here: it hides staging files from everything it serves.
void ScanFolder(EFS::TEFilesystem& safe, const WideString& folder, std::vector<WideString>& folders,
                std::vector<WideString>& leftovers) {
  EFS::EFS_FIND_DATA entry;
  const TEFSSearchHandleRAII search(&safe, safe.FindFirst(folder, entry));
  do {
    if (entry.Name == u"." || entry.Name == u"..") continue;
    const WideString path = EFS::JoinPath(folder, entry.Name);
    if (entry.Attributes & EFS::eaDirectory) {
      folders.push_back(path);
    } else if (TStagedSafeFile::IsStagingName(entry.Name)) {
      leftovers.push_back(path);
    }
  } while (safe.FindNext(search.Handle(), entry));
}

}  // namespace

size_t TFileMan::RemoveLeftoverStagingFiles() {
  EFS::TEFilesystem& safe = *Filesystem;
  size_t removed = 0;
  std::vector<WideString> folders{u"/"};
  while (!folders.empty()) {
    const WideString folder = folders.back();
    folders.pop_back();
    std::vector<WideString> leftovers;
    // A damaged folder must not keep the safe from opening: what it held stays as it is.
    try {
      ScanFolder(safe, folder, folders, leftovers);
    } catch (const EFS::EFException&) {
    }
    for (const WideString& path : leftovers) {
      try {
        safe.Remove(path);
        ++removed;
      } catch (const EFS::EFException&) {
      }
    }
  }
  return removed;
}
