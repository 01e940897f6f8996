#pragma once
// TFileMan: the layer between the windows and the encrypted file system. It owns the live
// engine, the key store of the logged-in user, the icon cache and the audit log stream, keeps
// the listing of the current folder and runs the operations on files of the safe. It shows
// nothing itself: it reports through eight callbacks and asks through its prompt. Everything
// here runs on the user-interface thread; only the disk side of a copy across the border of the
// safe (its reads, writes and syncs of host files, and the look-up of an extract's target names)
// runs beside it, on helper threads of that copy (chunk_pump.h, host_commits.h,
// host_path_probe.h, fileman_extract.cpp), and the engine is called from this thread alone.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/efilesystem.h"
#include "engine/efstream.h"
#include "fileman/audit_log_format.h"
#include "fileman/file_operation.h"
#include "fileman/fileman_callbacks.h"
#include "fileman/fileman_errors.h"
#include "fileman/fileman_prompt.h"
#include "fileman/fileman_record.h"
#include "fileman/icon_cache.h"
#include "keystore/keyacl.h"
#include "keystore/keysafe.h"
#include "platform/wide_string.h"

class TBulkExtract;

class TFileMan {
 public:
  using Err = FileManErrors::Err;
  using EFileExistsErr = FileManErrors::EFileExistsErr;
  using ENoSpaceErr = FileManErrors::ENoSpaceErr;

  // A fresh engine (neither set up nor mounted), key store and credentials record; the icon
  // cache holds the folder item "File Folder" and the default item "Regular file".
  TFileMan();
  // Closes the audit log and unmounts a still mounted engine before the engine goes.
  ~TFileMan();
  TFileMan(const TFileMan&) = delete;
  TFileMan& operator=(const TFileMan&) = delete;

  // Puts a new, unmounted engine in place of the old one, for a format, a resize or another
  // backup file. A log still open is closed and an engine still mounted unmounted first.
  void RecreateFilesystem();

  // Re-roots the engine's name space at a level folder ("/Public", "/Private"). The file
  // manager has to know: only in the real root is "$$$eventlog$$$.txt" the audit log.
  void SetRootDir(const QString& path);
  // Whether an entry of a listed folder is the audit log, which no listing or search shows.
  bool IsAuditLogEntry(const QString& folder, const QString& name) const;

  // Shows one box through Prompt; Cancel when no prompt is assigned.
  TPromptButton ShowBox(TPromptType type, const QString& text, TPromptButtons buttons, int helpContext);

  // Listing (fileman_listing.cpp). Nothing is listed while Mounted is false; engine errors
  // arrive as Err with the engine's message.
  // Rebuilds Items from the current folder and sorts it by SortMode, between OnListClear and
  // OnListChanged.
  void RefreshList();
  // Appends the rows of an absolute folder path, with their full paths, to records and sorts
  // them by name, folders first. No callback is called.
  void ListFolder(const QString& path, std::vector<TFileManRecord>& records);
  void SortItems();
  // Works whether or not a safe is mounted.
  void SetSortMode(uint8_t mode);
  // Engine errors pass unchanged, and then no callback is called.
  void ChangeDir(const QString& path);
  // Makes a folder in the current folder with its own audit session; an engine error is shown
  // in a box ("Error Creating Folder:\n%s") and the Create Folder record is written anyway.
  void CreateFolder(const QString& name);
  // Fills a row's extension, type text and icon index from the icon cache.
  void DescribeRecord(TFileManRecord& record);

  // The audit log (fileman_audit_log.cpp). Engine errors reach the caller.
  // Opens "/$$$eventlog$$$.txt" in the real root, creating it when missing; a file whose
  // header positions cannot be used is made an empty log again, a header with only its
  // signature damaged gets it back.
  void OpenLog();
  void CloseLog();
  // Empties PendingLog and takes the PC's IPv4 address afresh (kept when none can be had).
  void BeginLogSession();
  // Queues one record; nothing is written.
  void AddLogEntry(TLogOperation operation, const WideString& source, const WideString& destination);
  void AddLogEntryW(TLogOperation operation, const QString& source, const QString& destination);
  // Writes the queued records into the ring and rewrites the header, from a copy of the queue,
  // without giving the event loop a turn. PendingLog keeps its records. Nothing happens while
  // the log is closed.
  void FlushLog();
  // A stream of the caller's own on the log file, created empty when it is missing.
  std::unique_ptr<EFS::TEFStream> OpenLogStream();
  // Makes the open log empty: zeros throughout and a header with both positions at 24.
  void ClearLog();
  // Drops the record at offset and every one behind it from the open log.
  void ResetLog(uint64_t offset);

  // Copy, move and delete inside the safe, backup and restore copies (fileman_copy*.cpp,
  // fileman_move.cpp, fileman_delete.cpp, fileman_backup.cpp). The drivers show every failure
  // in a box and end the run; only an engine error while a step list is built reaches the
  // caller. An existing target is replaced only once its new version is complete.
  // Appends a step per listed item and per item below a listed folder, the audit log left
  // out. With keepPaths each item keeps its whole path below destinationRoot; without it, it
  // lands in destinationRoot under its own name.
  void BuildCopyList(const QStringList& paths, std::vector<TFileOperation>& steps, const QString& destinationRoot,
                     bool keepPaths);
  void CollectFolder(const WideString& folder, std::vector<TFileOperation>& steps, const WideString& destinationFolder);
  void CopyItems(const QStringList& paths, const QString& destinationFolder);
  // Raises Err, EFileExistsErr or ENoSpaceErr; engine errors arrive as Err with their message.
  void CopyFileInSafe(const WideString& source, const WideString& destination, bool overwrite);
  void MoveItems(const QStringList& paths, const QString& destinationFolder);
  void MoveItem(const WideString& path, const WideString& destinationFolder, bool overwrite);
  // Asks once, then deletes item after item.
  void DeleteSelected(const QStringList& paths);
  // A folder's contents go first when recursive; without it a folder with contents raises
  // TEFilesystem::DirNotEmptyErr. Engine errors pass unchanged.
  void DeleteItem(const WideString& path, bool recursive);
  // Steps from the safe into the backup's file system, or from it into the safe. Below the
  // Admin level Secured files are left out.
  void BackupItems(const std::vector<TFileOperation>& steps, EFS::TEFilesystem& backup);
  void BackupFile(const WideString& source, const WideString& destination, bool overwrite, EFS::TEFilesystem& backup);
  void RestoreItems(const std::vector<TFileOperation>& steps, EFS::TEFilesystem& backup);
  void RestoreFile(const WideString& source, const WideString& destination, bool overwrite, EFS::TEFilesystem& backup);

  // Files across the border of the safe (fileman_upload*.cpp, fileman_extract*.cpp,
  // fileman_writeback.cpp). The drivers show every failure in a box and end the run; an
  // existing target, in the safe or on the disk, is replaced only once its new version is
  // complete, and a cancelled or failed file leaves no partial target behind.
  // Uploads disk files and folders into the current folder of the safe. Links to folders are
  // not followed; only regular files are read.
  void UploadItems(const QStringList& paths);
  // A step per listed disk item and per item below a listed folder.
  void BuildUploadList(const QStringList& paths, std::vector<TFileOperation>& steps, const QString& destinationFolder);
  // A missing or unopenable disk file is no failure: the latter is shown in a box and skipped.
  // Raises Err, EFileExistsErr or ENoSpaceErr; engine errors arrive as Err with their message.
  void UploadFile(const WideString& source, const WideString& destination, bool overwrite);
  // Extracts items of the safe into a disk folder; Secured files are left out.
  void ExtractItems(const QStringList& paths, const QString& diskFolder);
  // A step per listed item and per item below a listed folder; a name that cannot name an
  // item on the disk leaves its step's destination empty, and its contents out.
  void BuildExtractList(const QStringList& paths, std::vector<TFileOperation>& steps, const QString& diskFolder);
  // Raises Err, EFileExistsErr; engine and disk errors arrive as Err with their message. The
  // file and its name are durable when it returns, or, inside ExtractItems, when that ends.
  void ExtractFile(const WideString& source, const WideString& destination, bool overwrite);
  // The clear copy (owner's access only) of a file of the current folder, for an outside
  // program, as an operation of its own. Asks before replacing an existing copy.
  void ExtractForOpen(const QString& name, const QString& diskPath);
  // Writes a clear copy edited outside back over its file in the safe, which keeps its
  // attributes; in an audit session of its own. Errors reach the caller.
  void UpdateFromDisk(const QString& diskPath, const QString& enginePath);

  // Housekeeping after a mount (fileman_staging_sweep.cpp), before the name space is re-rooted.
  // Removes every staging file below "/": a staged new version replaces its target in the same
  // transaction that renames it, so one still there was never finished (a crash, a power cut).
  // Returns how many went. A folder that cannot be listed or a file that cannot be removed is
  // left as it is; no audit record is written.
  size_t RemoveLeftoverStagingFiles();

  std::unique_ptr<EFS::TEFilesystem> Filesystem;
  // Set by the owner while a safe is mounted.
  bool Mounted = false;
  uint8_t SortMode = 0;
  // The listing of the current folder.
  std::vector<TFileManRecord> Items;
  std::unique_ptr<TKeySafe> KeySafe;
  std::unique_ptr<TKeyACL> ACL;
  // Audit records queued since the last BeginLogSession.
  std::vector<TLogEntry> PendingLog;
  // Open from OpenLog until CloseLog.
  std::unique_ptr<EFS::TEFStream> LogStream;
  // The header as last read from or written to the log.
  TLogHeader LogHeader;
  // The PC's IPv4 text from the last successful query.
  QString IPAddress;

  TOperationStartEvent OnOperationStart;
  TFileProgressEvent OnFileProgress;
  TTotalProgressEvent OnTotalProgress;
  TFileManNotifyEvent OnOperationEnd;
  TFileManNotifyEvent OnListClear;
  TFileManNotifyEvent OnListChanged;
  TFileManNotifyEvent OnRefresh;
  TDirChangedEvent OnDirChanged;

  TIconCache IconCache;
  // Answers the file manager's boxes; not owned.
  TFileManPrompt* Prompt = nullptr;

 private:
  void Notify(const TFileManNotifyEvent& event);
  void ListEntries(const WideString& folder, std::vector<TFileManRecord>& records, bool withFullPaths);
  bool IsAuditLogName(const WideString& folder, const WideString& name) const;
  void InitializeLog();
  void WriteLogHeader();

  // False once the name space was re-rooted at a level folder.
  bool nameSpaceIsRealRoot_ = true;
  // What ExtractItems keeps across its steps; null outside it.
  TBulkExtract* bulkExtract_ = nullptr;
};
