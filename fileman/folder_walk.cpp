/*
 * Walks a folder tree with a stack of frames, one per folder being walked. ListFolderFrame reads a
 * whole folder before its first entry is visited and keeps an engine error in the frame instead of
 * raising it. WalkFolder advances the top frame, pushes a new one for a folder the visitor wants
 * entered, and deals with the stored error once the frame is used up.
 */
#include "fileman/folder_walk.h"

#include <vector>

#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/search_handle_raii.h"
#include "fileman/staged_safe_file.h"

namespace {

// One folder of the walk: its entries as listed, the next one to visit, and the error that
// ended its listing early, if one did.
struct TFolderFrame {
  WideString Folder;
  QString FolderText;
  std::vector<EFS::EFS_FIND_DATA> Entries;
  size_t Next = 0;
  std::exception_ptr Error;
};

TFolderFrame ListFolderFrame(TFileMan& fileMan, const WideString& folder) {
  TFolderFrame frame;
  frame.Folder = folder;
  frame.FolderText = QString::fromStdU16String(folder);
  try {
    EFS::EFS_FIND_DATA entry;
    const TEFSSearchHandleRAII search(fileMan.Filesystem.get(), fileMan.Filesystem->FindFirst(folder, entry));
    do {
      // In a do-while, continue still runs FindNext, so skipping an entry moves the search on.
      if (entry.Name == u"." || entry.Name == u"..") continue;
      if (fileMan.IsAuditLogEntry(frame.FolderText, QString::fromStdU16String(entry.Name))) continue;
      if (TStagedSafeFile::IsStagingName(entry.Name)) continue;
      frame.Entries.push_back(entry);
    } while (fileMan.Filesystem->FindNext(search.Handle(), entry));
  } catch (const EFS::EFException&) {
    // When FindFirst itself fails, the frame holds the error and no entries, so the walk pops it
    // at its next turn.
    frame.Error = std::current_exception();
  }
  return frame;
}

}  // namespace

void WalkFolder(TFileMan& fileMan, const QString& folder, const TWalkVisitor& visit,
                const TWalkErrorHandler& onFolderError) {
  std::vector<TFolderFrame> stack;
  stack.push_back(ListFolderFrame(fileMan, folder.toStdU16String()));
  while (!stack.empty()) {
    TFolderFrame& frame = stack.back();
    if (frame.Next == frame.Entries.size()) {
      // Copied first, as pop_back destroys the frame.
      const std::exception_ptr error = frame.Error;
      stack.pop_back();
      if (error) {
        if (!onFolderError) std::rethrow_exception(error);
        onFolderError(error);
      }
      continue;
    }
    const EFS::EFS_FIND_DATA& entry = frame.Entries[frame.Next++];
    const bool descend = visit(frame.FolderText, entry);
    if (descend && (entry.Attributes & EFS::eaDirectory) != 0) {
      // Built before the push, which may move the stack's storage and leave frame and entry
      // dangling.
      const WideString child = EFS::JoinPath(frame.Folder, entry.Name);
      stack.push_back(ListFolderFrame(fileMan, child));  // frame is not used after this
    }
  }
}
