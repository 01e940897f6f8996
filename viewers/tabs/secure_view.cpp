// The Secure View and Open commands on a row of the current folder.
#include "engine/path.h"
#include "fileman/fileman.h"
#include "fileman/ui/open_outside.h"
#include "fileman/viewer_kind.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/gt_form.h"
#include "ui/message_box.h"
#include "viewers/tabs/viewer_tab_host.h"

// Does nothing, without a message, for a folder, for a kind with no opener and for an extension
// the kind's opener does not accept. An exception from the opener passes through to the caller,
// and no audit record is written then.
void TViewerTabHost::SecureView(const TFileManRecord& row) {
  if (row.IsFolder()) return;
  TFileMan& fileMan = owner_.FileMan();
  const TSecureTypes kind = ViewerKindOf(fileMan.IconCache, row);
  const TViewerEntry* entry = registry_.Find(kind);
  if (!entry || !OpenerAcceptsExtension(kind, row.Extension)) return;

  TViewerOpenRequest request;
  request.fileMan = &fileMan;
  request.row = row;
  request.path =
      QString::fromStdU16String(EFS::JoinPath(fileMan.Filesystem->GetCurrentDir(), row.Name.toStdU16String()));
  // The request holds its own vector, separate from the file manager's list.
  request.listing = fileMan.Items;

  if (entry->placement == TViewerPlacement::Modal) {
    RunModal(*entry, request);
    return;
  }
  OpenInTab(*entry, request);
  // Recorded once the viewer shows the file: a viewer that failed showed nothing.
  WriteSecureViewRecord(request.path);
  if (entry->refreshListing) owner_.RefreshListing();
}

void TViewerTabHost::RunModal(const TViewerEntry& entry, const TViewerOpenRequest& request) {
  std::unique_ptr<TGTForm> viewer = entry.open(request, &owner_.MainForm());
  // The form has the main form as its owner, so the flag is needed to make it a window of its own.
  viewer->setWindowFlag(Qt::Window);
  viewer->setWindowTitle(viewer->windowTitle() + QStringLiteral(" - ") + request.row.Name);
  // Written before exec(), which returns only when the viewer is closed; the opener has succeeded
  // by now.
  WriteSecureViewRecord(request.path);
  viewer->exec();
}

void TViewerTabHost::WriteSecureViewRecord(const QString& path) {
  TFileMan& fileMan = owner_.FileMan();
  // Each record gets a session begun just for it and is flushed at once, not left for a later
  // entry.
  fileMan.BeginLogSession();
  fileMan.AddLogEntryW(loSecureView, path, QString());
  fileMan.FlushLog();
}

void TViewerTabHost::Open(const TFileManRecord& row) {
  if (row.IsFolder()) {
    owner_.OpenFolderRow(row);
    return;
  }
  // Asked before anything is handed to OpenFileOutside, so a refused file never gets that far.
  if (!MayOpenOutside(row)) {
    WideMessageDlg(
        Translation::Translate(N_("This document is Secured and cannot be opened using an external application!")),
        DialogType::Information, DialogButton::OK, kNoHelpContext);
    return;
  }
  OpenFileOutside(row, owner_.FileMan(), owner_.TempChoice(), owner_.FileMonitor(), owner_.TemporaryFolders());
}
