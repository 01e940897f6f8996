#pragma once
// TExplorer: the File Manager page of the main window. It shows the current folder of the
// mounted safe in one list (FileView) with its address bar, toolbar, status bar and pop-up menu,
// and owns the actions and menus of the explorer's commands: navigation and back history,
// sorting and view styles, rename in place, new folder, delete, extract, properties, the
// internal clipboard of safe paths, and drag and drop with the desktop. What belongs to the
// main window (closing the container, Exit, the viewers, the search window and the file monitor)
// it reaches only through its TExplorerHost.
//
// The class is split over files by job:
//   explorer.cpp             construction: actions, menus, toolbar, address bar, status bar
//   explorer_list.cpp        the list: file manager callbacks, sorting, selection, Refresh,
//                            rename in place, view styles
//   explorer_navigation.cpp  address bar, opening folder rows, Back and its menu, Up, Unmount
//   explorer_commands.cpp    Open, Secure View, New Folder, Delete, Extract, Find, File Monitor,
//                            Exit, Properties
//   explorer_clipboard.cpp   Copy, Cut, Paste, the system clipboard, drops and drags
//
// Promises:
// - Every handler runs through the handler wrapper: an error is shown in its box and never
//   leaves a slot.
// - Nothing of the safe is put on the system clipboard; a dragged file's contents are read only
//   when the drop target asks, and a read that fails or comes out short gives it nothing.
// - Up, Unmount and the drop target work only while a safe is mounted.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <optional>
#include <vector>

#include "app/explorer/address_bar_logic.h"
#include "app/explorer/back_history.h"
#include "app/explorer/explorer_host.h"
#include "app/explorer/file_view.h"
#include "app/explorer/virtual_file_data.h"

class QAction;
class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QStatusBar;
class QToolBar;
class QToolButton;
class TActionList;
class TFileListModel;
class TFileMan;
struct TFileManRecord;

class TExplorer : public QWidget {
  Q_OBJECT

 public:
  explicit TExplorer(QWidget* parent = nullptr);
  ~TExplorer() override;

  TExplorerHost Host;

  // Shows a mounted file manager: takes its list callbacks, accepts drops, enables Up and
  // Unmount and lists its current folder sorted by name, A to Z. None empties the list.
  void SetFileMan(TFileMan* fileMan);
  TFileMan* FileMan() const { return fileMan_; }
  // The path of the current folder, "" while nothing is mounted.
  QString CurrentFolder() const;

  // Puts every text into the current language again.
  void Retranslate();

  // The main window's progress handlers withdraw the drop target while a file operation runs.
  void SetDropTargetRegistered(bool registered);

  // List (explorer_list.cpp).
  void FileManListClear();
  void FileManListChanged();
  void FileManDirChanged(const QString& path);
  void ColumnClick(int column, bool fromList);
  void Arrange(int column, bool fromList);
  void acRefreshExecute();
  void acRenameExecute();
  void FileViewEdited(const QString& oldName, const QString& text);
  void UpdateSelectionActions();
  void SetViewStyle(TViewStyle style);

  // Navigation (explorer_navigation.cpp).
  void cbAddressEnter();
  void cbAddressCloseUp();
  void OpenFolderRow(const QString& name);
  void acBackExecute();
  void BackHistoryItemClick(const QString& path);
  void RebuildBackHistoryMenu();
  void acUpExecute();
  void acUnmountExecute();

  // Commands (explorer_commands.cpp).
  void acOpenExecute();
  void acSecureViewExecute();
  void acNewFolderExecute();
  void acDeleteExecute();
  void acExtractExecute();
  void acFindExecute();
  void acPropertiesExecute();
  // Selected rows' full paths in index order.
  QStringList SelectedPaths() const;

  // Clipboard and drag and drop (explorer_clipboard.cpp).
  void acCopyExecute();
  void acCutExecute();
  void acPasteExecute();
  void ClipboardChanged();
  void FilesDropped(const QStringList& paths);
  std::optional<QByteArray> ReadDraggedFile(const TVirtualFile& file);

  // Asks for a new folder's name; none when cancelled. Tests answer it.
  std::function<std::optional<QString>()> AskFolderName;
  // Asks for the disk folder to extract into; empty when cancelled. Tests answer it.
  std::function<QString()> PickExtractFolder;

  TFileListModel* Model;
  TFileView* FileView;
  TBackHistory BackHistory;
  TAddressBarLogic Address;
  QStringList PathClipboard;
  int PathClipboardMode = 0;  // 1 after Copy, 2 after Cut
  int SortColumn = -1;
  bool SortAscending = true;

  QWidget* CoolBar;
  QToolBar* ToolBar;
  QToolButton* tbBack;
  QWidget* AddressPanel;
  QLabel* lbAddress;
  QComboBox* cbAddress;
  QToolButton* SpeedButton1;
  QStatusBar* StatusBar;
  QLabel* StatusPanels[4];

  // The menus the main window puts on its menu bar, and the list's pop-up menu.
  QMenu* miFile;
  QMenu* miEdit;
  QMenu* miView;
  QMenu* miWindow;
  QMenu* PopupMenu1;
  QMenu* BackHistoryMenu;
  TActionList* Actions;

  QAction* acSecureView;
  QAction* acOpen;
  QAction* acExtract;
  QAction* acFind;
  QAction* acNewFolder;
  QAction* acDelete;
  QAction* acRename;
  QAction* acProperties;
  QAction* acExit;
  QAction* acCopy;
  QAction* acCut;
  QAction* acPaste;
  QAction* acSelectAll;
  QAction* acInvertSelection;
  QAction* acRefresh;
  QAction* acUp;
  QAction* acBack;
  QAction* acUnmount;
  QAction* acFileMonitor;
  QAction* acArrName;
  QAction* acArrSize;
  QAction* acArrType;
  QAction* acArrModified;
  QAction* acToolStandard;
  QAction* acToolAddress;
  QAction* acStatusBar;
  QAction* miIcons;
  QAction* miList;
  QAction* miTiles;
  QAction* miDetails;
  QAction* pmiIcons;
  QAction* pmiList;
  QAction* pmiTiles;
  QAction* pmiDetails;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QAction* MakeAction(const char* name, const char* caption, const QKeySequence& shortcut, const char* hint);
  void BuildActions();
  void BuildMenus();
  void BuildBars();
  void ConnectHandlers();
  void SetStatusPanels(const QString& used, const QString& free, const QString& capacity);
  QAction* ArrangeAction(int column) const;
  // Changes the folder; a failure is shown and false returned.
  bool ChangeFolder(const QString& path);
  void ClearCutMarks();

  TFileMan* fileMan_ = nullptr;
};
