// The viewer tabs of the main window: the explorer is their File Manager page, every viewer
// kind is registered, editors are asked before the window closes and every tab goes before the
// safe is unmounted or rebuilt.
#include "app/explorer/explorer.h"
#include "app/main_window.h"
#include "app/main_window_tab_owner.h"
#include "fileman/ui/open_outside.h"
#include "viewers/image/image_viewer_entry.h"
#include "viewers/media/media_viewer_entry.h"
#include "viewers/pdf/pdf_viewer_entry.h"
#include "viewers/tabs/viewer_tab_host.h"
#include "viewers/text/text_viewer_entry.h"

TGTForm& TMainTabOwner::MainForm() { return main_; }
TFileMan& TMainTabOwner::FileMan() { return *main_.FileMan; }
void TMainTabOwner::RefreshListing() { main_.Explorer->acRefreshExecute(); }
void TMainTabOwner::OpenFolderRow(const TFileManRecord& row) { main_.Explorer->OpenFolderRow(row.Name); }
TfmTempChoice& TMainTabOwner::TempChoice() { return main_.TempChoiceWindow(); }
TfmFileMon& TMainTabOwner::FileMonitor() { return main_.FileMonitorWindow(); }
TTemporaryFolders TMainTabOwner::TemporaryFolders() {
  return TTemporaryFolders{TfmMain::GetUsbTempFolder(), TfmMain::GetPcTempFolder()};
}

void TfmMain::HostViewerTabs() {
  tabOwner_ = std::make_unique<TMainTabOwner>(*this);
  Tabs = new TViewerTabHost(*tabOwner_, Explorer, this);
  TViewerRegistry& registry = Tabs->Registry();
  RegisterImageViewer(registry);
  RegisterTextEditor(registry);
  RegisterMoviePlayer(registry);
  RegisterPdfViewer(registry);
  // An editor with changes asks whether to keep them; its Cancel keeps the window open.
  CanCloseViewers = [this] { return Tabs->CloseAllTabs(true); };
  CloseAllTabs = [this] { Tabs->CloseAllTabs(false); };
}
