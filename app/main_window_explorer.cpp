// The explorer as the File Manager page: the list hooks it fills, what it asks of the main window
// (closing the container, Exit, the viewers, the search window, the file monitor), its menus
// beside the main window's own, and its reset when the safe goes.
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "app/main_window.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/find.h"
#include "fileman/ui/temp_choice.h"
#include "ui/action_list.h"
#include "viewers/tabs/viewer_tab_host.h"

namespace {

// A long-lived window the program did not hand over: the main window makes its own.
template <typename Window>
Window& MadeOnDemand(QPointer<Window>& window, QWidget* owner) {
  if (!window) {
    window = new Window(owner);
    window->setWindowFlag(Qt::Window);
  }
  return *window;
}

void BringToFront(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

TfmFileMon& TfmMain::FileMonitorWindow() { return MadeOnDemand(FileMonitor, this); }
TfmFind& TfmMain::SearchWindow() { return MadeOnDemand(FindWindow, this); }
TfmTempChoice& TfmMain::TempChoiceWindow() { return MadeOnDemand(TempChoice, this); }

void TfmMain::HostExplorer() {
  Explorer = new TExplorer;

  TExplorerHost& host = Explorer->Host;
  host.CloseContainer = [this] { UnmountSafe(); };
  host.Exit = [this] { close(); };
  host.SecureView = [this](const TFileManRecord& record, const QString&) { Tabs->SecureView(record); };
  host.OpenOutside = [this](const TFileManRecord& record, const QString&) { Tabs->Open(record); };
  host.ShowFind = [this](TFileMan& fileMan, const QString& folder) {
    TfmFind& find = SearchWindow();
    find.FileMan = &fileMan;
    find.edLocation->setText(folder);
    BringToFront(find);
  };
  host.ShowFileMonitor = [this] { BringToFront(FileMonitorWindow()); };

  OnListClear = [this] { Explorer->FileManListClear(); };
  OnListChanged = [this] { Explorer->FileManListChanged(); };
  OnRefresh = [this] { Explorer->acRefreshExecute(); };
  OnDirChanged = [this](const QString& path) { Explorer->FileManDirChanged(path); };
  OnMounted = [this] {
    Explorer->SetFileMan(FileMan.get());
    // The explorer took the file manager's list callbacks; they go through the hooks again, so
    // that whatever fills a hook hears every change.
    AssignListCallbacks();
    Explorer->FileView->setFocus();
  };
  OnUnmounted = [this] { ResetExplorer(); };

  // File, Edit and View before the Tools menu, Window between it and Help.
  QAction* tools = miTools->menuAction();
  for (QMenu* menu : {Explorer->miFile, Explorer->miEdit, Explorer->miView}) {
    MainMenuBar->insertMenu(tools, menu);
  }
  MainMenuBar->insertMenu(miHelp->menuAction(), Explorer->miWindow);

  actionList_ = new TActionList(this);
  for (QAction* action : Explorer->actions()) actionList_->Add(action);
  actionList_->Add(acHelp);
}

void TfmMain::ResetExplorer() {
  Explorer->SetFileMan(FileMan.get());
  AssignListCallbacks();
  Explorer->BackHistory = TBackHistory();
  Explorer->RebuildBackHistoryMenu();
  Explorer->Address.Clear();
  Explorer->cbAddress->clear();
  Explorer->PathClipboard.clear();
  Explorer->PathClipboardMode = 0;
  Explorer->Model->SetCutPaths({});
  Explorer->ClipboardChanged();
  // The hits of a search name files of the safe that is gone.
  if (FindWindow) FindWindow->close();
}
