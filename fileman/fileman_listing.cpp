// Listing of folders, the sort orders, the change of folder and the making of folders.
#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/record_sort.h"
#include "fileman/search_handle_raii.h"
#include "fileman/staged_safe_file.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

// The rows are collected before sorting, and OnListChanged comes last, so its handlers see the
// sorted list. If ListEntries throws, Items keeps the rows read so far, unsorted, and
// OnListChanged is not raised.
void TFileMan::RefreshList() {
  if (!Mounted) return;
  Notify(OnListClear);
  Items.clear();
  ListEntries(Filesystem->GetCurrentDir(), Items, false);
  SortItems();
  Notify(OnListChanged);
}

// Rows are appended to what the caller passes in, then the whole vector is sorted by name,
// whatever SortMode says.
void TFileMan::ListFolder(const QString& path, std::vector<TFileManRecord>& records) {
  if (!Mounted) return;
  ListEntries(path.toStdU16String(), records, true);
  SortRecords(records, smNameAsc);
}

void TFileMan::SortItems() { SortRecords(Items, SortMode); }

// Reorders the rows already in Items without reading the folder again.
void TFileMan::SetSortMode(uint8_t mode) {
  SortMode = mode;
  Notify(OnListClear);
  SortItems();
  Notify(OnListChanged);
}

void TFileMan::ChangeDir(const QString& path) {
  Filesystem->ChangeDir(path.toStdU16String());
  // The path is read back from the engine, so listeners get the folder as the engine holds it, not
  // as the caller spelled it.
  if (OnDirChanged) OnDirChanged(this, QString::fromStdU16String(Filesystem->GetCurrentDir()));
  Notify(OnRefresh);
}

void TFileMan::CreateFolder(const QString& name) {
  BeginLogSession();
  // Logged before the attempt, so a folder that could not be made leaves an entry too. An engine
  // error ends in the box below, and FlushLog still runs.
  AddLogEntryW(loCreateFolder, name, QString::fromStdU16String(Filesystem->GetCurrentDir()));
  try {
    Filesystem->MakeDir(name.toStdU16String());
  } catch (const EFS::EFException& error) {
    ShowBox(TPromptType::Information,
            FillPlaceholders(Translation::Translate("Error Creating Folder:\n%s"),
                             {QString::fromStdU16String(error.Message)}),
            TPromptButton::OK, 0);
  }
  FlushLog();
}

void TFileMan::DescribeRecord(TFileManRecord& record) {
  if (record.IsFolder()) {
    record.TypeName = Translation::Translate("File Folder");
    record.IconIndex = IconCache.GetDirectoryIconIndex();
    return;
  }
  record.Extension = FileExtension(record.Name);
  record.TypeName = IconCache.GetTypeName(record.Extension);
  record.IconIndex = IconCache.GetIconIndex(record.Extension);
  // A negative index means the cache has no icon for this extension.
  if (record.IconIndex < 0) record.IconIndex = IconCache.GetDefaultIconIndex();
}

void TFileMan::ListEntries(const WideString& folder, std::vector<TFileManRecord>& records, bool withFullPaths) {
  const QString folderText = QString::fromStdU16String(folder);
  try {
    EFS::EFS_FIND_DATA entry;
    const TEFSSearchHandleRAII search(Filesystem.get(), Filesystem->FindFirst(folder, entry));
    // FindFirst has already filled the first entry, so the test comes last; a continue still goes
    // through FindNext.
    do {
      if (entry.Name == u"." || entry.Name == u".." || IsAuditLogName(folder, entry.Name)) continue;
      // A new version a crash left half made or never put in place is not the user's file.
      if (TStagedSafeFile::IsStagingName(entry.Name)) continue;
      TFileManRecord record = MakeRecord(entry, this);
      DescribeRecord(record);
      record.Folder = folderText;
      if (withFullPaths) record.FullPath = QString::fromStdU16String(EFS::JoinPath(folder, entry.Name));
      records.push_back(std::move(record));
    } while (Filesystem->FindNext(search.Handle(), entry));
  } catch (const EFS::EFException& error) {
    // Callers get the engine's message as an Err; rows appended before the failure stay in
    // records.
    throw Err(error.Message);
  }
}
