// Deleting files and folders of the safe, for good: one confirmation for the selection, and
// one more for each folder that still has contents unless the user said Yes to All.
#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/progress_raii.h"
#include "fileman/search_handle_raii.h"
#include "fileman/serious_problem_box.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

WideString CancelledMessage() { return Translation::Translate("Operation has been cancelled!").toStdU16String(); }

// One removal attempt: progress before and after, and its Delete record before it, whether or
// not the removal succeeds.
void RemoveItem(TFileMan& owner, const WideString& path) {
  const QString text = QString::fromStdU16String(path);
  bool cancel = false;
  if (owner.OnFileProgress) owner.OnFileProgress(&owner, text, 0, 100, cancel);
  if (cancel) throw TFileMan::Err(CancelledMessage());
  owner.AddLogEntry(loDelete, path, u"");
  owner.Filesystem->Remove(path);
  if (owner.OnFileProgress) owner.OnFileProgress(&owner, text, 100, 100, cancel);
  if (cancel) throw TFileMan::Err(CancelledMessage());
}

// The names in a folder, taken whole before anything in it is removed.
std::vector<WideString> EntryNames(TFileMan& owner, const WideString& folder) {
  std::vector<WideString> names;
  EFS::EFS_FIND_DATA entry;
  const TEFSSearchHandleRAII search(owner.Filesystem.get(), owner.Filesystem->FindFirst(folder, entry));
  do {
    if (entry.Name == u"." || entry.Name == u".." ||
        owner.IsAuditLogEntry(QString::fromStdU16String(folder), QString::fromStdU16String(entry.Name))) {
      continue;
    }
    names.push_back(entry.Name);
  } while (owner.Filesystem->FindNext(search.Handle(), entry));
  return names;
}

}  // namespace

void TFileMan::DeleteSelected(const QStringList& paths) {
  const QString confirmation = Translation::Translate(
      "The Delete operation permanently removes data without recovery option.\nAre you sure you wish to Delete the "
      "selected File(s) and Folder(s)?");
  if (ShowBox(TPromptType::Confirmation, confirmation, TPromptButton::Yes | TPromptButton::No, 0) !=
      TPromptButton::Yes) {
    return;
  }
  const TProgressRAII progress(this, Translation::Translate("Deleting Files"));
  bool stop = false;
  bool yesToAll = false;
  if (OnTotalProgress) OnTotalProgress(this, stop, 0, 100);
  try {
    for (qsizetype i = 0; i < paths.size() && !stop; ++i) {
      const WideString path = paths[i].toStdU16String();
      try {
        DeleteItem(path, yesToAll);
      } catch (const EFS::TEFilesystem::DirNotEmptyErr&) {
        // Only a plain removal refused asks; a folder whose contents could not all go is a failure.
        if (yesToAll) throw;
        const QString question =
            FillPlaceholders(Translation::Translate(
                                 "The Folder %s is not empty.\nAre you sure you want to permanently Delete it with all "
                                 "its Subfolders and Files?"),
                             {paths[i]});
        const TPromptButtons buttons =
            TPromptButton::Yes | TPromptButton::No | TPromptButton::Cancel | TPromptButton::YesToAll;
        switch (ShowBox(TPromptType::Confirmation, question, buttons, 0)) {
          case TPromptButton::YesToAll:
            yesToAll = true;
            [[fallthrough]];
          case TPromptButton::Yes:
            DeleteItem(path, true);
            break;
          case TPromptButton::No:
            break;
          default:
            stop = true;
        }
      }
    }
  } catch (const EFS::EFIntegrityException& error) {
    ShowSeriousProblemBox(*this, error.Message);
  } catch (const EFS::EFException& error) {
    ShowBox(TPromptType::Information, QString::fromStdU16String(error.Message), TPromptButton::OK, 0);
  } catch (const Err& error) {
    ShowBox(TPromptType::Warning, QString::fromStdU16String(error.Message), TPromptButton::OK, 0);
  }
}

void TFileMan::DeleteItem(const WideString& path, bool recursive) {
  const bool folder = Filesystem->GetAttributes(path) & EFS::eaDirectory;
  if (!folder || !recursive) {
    RemoveItem(*this, path);
    return;
  }
  try {
    RemoveItem(*this, path);
  } catch (const EFS::TEFilesystem::DirNotEmptyErr&) {
    for (const WideString& name : EntryNames(*this, path)) DeleteItem(EFS::JoinPath(path, name), true);
    RemoveItem(*this, path);
  } catch (const EFS::EFIntegrityException&) {
    throw;
  } catch (const EFS::EFException& error) {
    // The folder stays; its parent's removal will say so.
    ShowBox(TPromptType::Information, QString::fromStdU16String(error.Message), TPromptButton::OK, 0);
  }
}
