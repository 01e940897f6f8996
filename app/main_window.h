#pragma once
// TfmMain: the main window, the shell of the program's actions and its life cycle. It waits
// for the device of the run, takes the device's instance lock, logs in (or runs the first-run
// configuration), keeps the preferences and the language, answers every help request and
// shows the integrity boxes. It hosts the explorer as the File Manager page of its viewer tabs,
// combines the explorer's menus with its own, and offers the backup, restore, audit log and
// about commands.
//
// The class is split over files by job:
//   main_window.cpp              construction, FormCreate, menus and actions, the data paths
//   main_window_startup.cpp      FormShow: the start-up sequence and its handler, the device
//                                wait, the device lock, the leftover clear copies
//   main_window_session.cpp      LoginAndMount, the recovery notice, UnmountSafe
//   main_window_first_run.cpp    ConfigureDevice: the first run's key file, container and format
//   main_window_closing.cpp      the close question, the orderly close, deferred closes
//   main_window_progress.cpp     the file manager's progress callbacks and the list hooks
//   main_window_rebuild.cpp      miFormatClick and acResizeExecute: format and resize of the safe
//   main_window_credentials.cpp  miChangePassClick: the change of credentials
//   main_window_preferences.cpp  LoadPreferences, SavePreferences, ChooseLanguage, miLanguageClick
//   main_window_help.cpp         ApplicationHelp, acHelpExecute, the help window
//   main_window_errors.cpp       FatalErrorBox and SeriousErrorBox
//   main_window_explorer.cpp     the explorer: its hooks, its host, its menus, the find window
//   main_window_tabs.cpp         the viewer tabs: their owner, the viewers registered, closing
//   main_window_admin.cpp        Backup, Restore, Audit Log, the web site, updates and About
//   main_window_quit.cpp         RequestQuit and the device events
//
// Promises:
// - Start-up runs once, on the first showing; every failure in it is shown and closes the
//   window. Nothing is written on a cancelled start but the preferences of the first run.
// - The process ends with exit code 1 when the device of the run is removed, never for
//   another device.
// - Every help window closes with the main window.
// - A safe is unmounted only from the main loop: a quit request that arrives while a dialog is
//   modal (it is cancelled), an operation runs (it is cancelled) or a command rebuilds the safe
//   closes the window once that code has returned.
// - A failed format or resize leaves the window unmounted and consistent (Mounted false, an
//   empty list, the window enabled, Format and Resize offered again), never mounted over nothing.
// - While a viewer tab is active the main window shows the viewer's menu bar and none of the
//   explorer's shortcuts act; closing the window lets each editor ask about its changes first.
// - Backup, Restore and Change Credentials are enabled only while a safe is mounted; the Audit
//   Log, Format and Resize are offered only after an Admin log-in.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "admin/admin_commands.h"
#include "app/help/help_window.h"
#include "app/session/level_mount.h"
#include "app/session/safe_size.h"
#include "engine/winfile_container.h"
#include "fileman/fileman.h"
#include "ui/gt_form.h"

class QAction;
class QMenu;
class QMenuBar;

class TActionList;
class TExplorer;
class TMainTabOwner;
class TMessageBoxPrompt;
class TViewerTabHost;
class TfmFileMon;
class TfmFind;
class TfmTempChoice;
class TfmProgressDlg;
class TU3Host;
class TUSBDevice;
class TUSBHost;
class TPowerInhibitor;

class TfmMain : public TGTForm {
  Q_OBJECT
 public:
  explicit TfmMain(QWidget* owner = nullptr);
  ~TfmMain() override;
  void Retranslate() override;

  // The program's data on the device, from U3_DEVICE_DOCUMENT_PATH, with Linux separators.
  static QString GetDataFolder();
  static QString GetIniFileName();
  static QString GetKeyFileName();
  static QString GetContainerFileName();
  static QString GetUsbTempFolder();
  // The PC's private temporary folder, with a trailing separator; empty when it cannot be made.
  static QString GetPcTempFolder();

  // The start-up sequence, run by the first showing of the window.
  void StartUp();
  bool WaitForDevice();
  bool CreateInstanceMutex();
  void ShredLeftoverTempFiles();

  // Session (main_window_session.cpp).
  bool LoginAndMount();
  void ShowRecoveryNotice(TRecovery recovery);
  // What the Unmount action does: the audit log closed, the engine unmounted, the container
  // closed, Mounted false. An engine error is shown and the unmount goes on.
  void UnmountSafe();
  // First run (main_window_first_run.cpp).
  void ConfigureDevice();

  // Closing (main_window_closing.cpp).
  bool FormCloseQuery();
  void FormClose();
  // Closes the window as soon as control is back in the main loop with nothing running; after a
  // quit request, each dialog in front is cancelled on the way.
  void CloseWhenIdle();
  // Asked first on every close that asks: false keeps the window open (a viewer with unsaved
  // changes whose question was cancelled). Filled by the viewer tabs.
  std::function<bool()> CanCloseViewers;
  // Closes and frees every viewer tab. Filled by the viewer tabs.
  std::function<void()> CloseAllTabs;
  // The long-lived windows of the run, when the program made them.
  QPointer<TfmFileMon> FileMonitor;
  QPointer<TfmProgressDlg> ProgressDlg;
  QPointer<TfmFind> FindWindow;
  QPointer<TfmTempChoice> TempChoice;
  // The long-lived window, made here (owned by the main window) when the program gave none.
  TfmFileMon& FileMonitorWindow();
  TfmFind& SearchWindow();
  TfmTempChoice& TempChoiceWindow();

  // File-operation progress (main_window_progress.cpp): TFileMan's eight callbacks.
  void FileManOperationStart(const QString& caption);
  void FileManFileProgress(const QString& text, uint64_t done, uint64_t total, bool& cancel);
  void FileManTotalProgress(bool& cancel, uint64_t done, uint64_t total);
  void FileManOperationEnd();
  // The explorer's list follows the file manager's listing through these; each is called only
  // when assigned.
  std::function<void()> OnListClear;
  std::function<void()> OnListChanged;
  std::function<void()> OnRefresh;
  std::function<void(const QString& path)> OnDirChanged;
  // The explorer attaches to the safe when it is mounted (log-in, a format or resize) and resets
  // itself (address, history, search) when it goes (unmount, the tear-down of a format or resize).
  std::function<void()> OnMounted;
  std::function<void()> OnUnmounted;
  // Whether a file operation runs (between its start and end callbacks).
  bool OperationRunning() const { return operationRunning_; }

  // Format and resize (main_window_rebuild.cpp), at the Admin level.
  void miFormatClick();
  void acResizeExecute();
  // The disk's room for a container in a folder; tests replace it.
  std::function<TDiskRoom(const QString& folder)> DiskRoomOf;

  // Backup, restore, audit log and the Help menu's outside commands (main_window_admin.cpp).
  void acBackupExecute();
  void acRestoreExecute();
  void miAuditLogClick();
  void acWebsiteExecute();
  void acUpdateExecute();
  void acAboutExecute();
  // The engine timings of a backup's second file system; tests shorten them.
  TAdminCommandSettings AdminSettings;

  // Change of credentials (main_window_credentials.cpp).
  void miChangePassClick();

  // Preferences and language (main_window_preferences.cpp).
  void LoadPreferences();
  void SavePreferences();
  // Whether a language was chosen (the dialog answered OK).
  bool ChooseLanguage();
  void miLanguageClick();
  // The stored value of a preference, empty when there is none.
  QString Preference(const QString& name) const;
  void SetPreference(const QString& name, const QString& value);

  // Help (main_window_help.cpp): command 0 with data 0 opens the table of contents, commands 1
  // and 8 the topic of the context id; true always.
  bool ApplicationHelp(int command, int data);
  void acHelpExecute();
  THelpWindow* HelpWindow() const { return helpWindow_; }
  void CloseHelpWindows();

  // Integrity boxes (main_window_errors.cpp).
  void FatalErrorBox(const QString& message);
  void SeriousErrorBox(const QString& message);
  // Whether the fatal box may offer to reformat: only after an Admin log-in.
  bool CanOfferReformat() const { return adminLoggedIn_; }
  // Formats the safe anew after a fatal error; set by the log-in at the Admin level.
  std::function<void()> Reformat;

  // Quit requests and device events (main_window_quit.cpp).
  void RequestQuit(bool atOnce);
  void DeviceConnected(TUSBHost* sender, TUSBDevice* device);
  void DeviceDisconnected(TUSBHost* sender, TUSBDevice* device);
  void DeviceUpdated(TUSBHost* sender, TUSBDevice* device);
  // The start-up runs on the first showing; a window shown only to be looked at (a screenshot,
  // a check of its texts) turns it off.
  bool StartsUpOnShow = true;
  // Ends the process; tests replace it.
  std::function<void(int exitCode)> EndProcess;

  EFS::TWinfileContainer Container;
  bool QuitPending = false;
  QStringList Preferences;  // name=value lines of the section "Preferences"
  TU3Host* U3Host = nullptr;
  TUSBDevice* Device = nullptr;
  std::unique_ptr<TFileMan> FileMan;

  QMenuBar* MainMenuBar;
  QMenu* miTools;
  QAction* miChangePass;
  QAction* miAuditLog;
  QAction* miFormat;
  QAction* acResize;
  QAction* acBackup;
  QAction* acRestore;
  QAction* miLanguage;
  QMenu* miHelp;
  QAction* acHelp;
  QAction* acWebsite;
  QAction* acUpdate;
  QAction* acAbout;
  // The File Manager page, the first page of the viewer tabs.
  TExplorer* Explorer;
  TViewerTabHost* Tabs;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void BuildMenus();
  void RunStartUpHandler();
  // The file manager's callbacks; the list ones lead to the hooks below.
  void AssignFileManCallbacks();
  void AssignListCallbacks();
  // The explorer and the viewer tabs (main_window_explorer.cpp, main_window_tabs.cpp).
  void HostExplorer();
  void HostViewerTabs();
  // The explorer back at its start: no address, history, clipboard or search of the safe gone.
  void ResetExplorer();
  void SetSafeCommandsEnabled(bool enabled);
  void RetranslateOpenForms();
  // Session pieces.
  void ShowAdminCommands(bool visible);
  void AfterMount();
  void ReformatAfterFatalError();
  // Closes the audit log and unmounts the file system; an engine error is shown and the rest
  // goes on.
  void CloseFileSystem();
  // The window as it is without a safe: nothing listed, the safe's commands off, the explorer told.
  void ForgetSafe();
  // Format and resize pieces (main_window_rebuild.cpp).
  void TearDownSafe();
  void RebuildSafe(bool formatContainer);
  void EndRebuild(bool mounted);
  bool RefuseWhileEditingOutside(const char* message);
  // Whether a close now would unmount under running code.
  bool IsBusy() const;

  std::unique_ptr<TMessageBoxPrompt> prompt_;
  std::unique_ptr<TMainTabOwner> tabOwner_;
  // The shortcuts the viewer tabs suspend: the explorer's commands and the main window's own.
  TActionList* actionList_ = nullptr;
  std::unique_ptr<TPowerInhibitor> powerInhibitor_;
  QPointer<THelpWindow> helpWindow_;
  bool startedUp_ = false;
  bool adminLoggedIn_ = false;
  bool operationRunning_ = false;
  // Commands of the session that must end before the safe may be unmounted.
  int busy_ = 0;
  bool closeScheduled_ = false;

  // Marks a session command as running for its scope.
  class TBusyScope {
   public:
    explicit TBusyScope(TfmMain& owner) : owner_(owner) { ++owner_.busy_; }
    ~TBusyScope() { --owner_.busy_; }
    TBusyScope(const TBusyScope&) = delete;
    TBusyScope& operator=(const TBusyScope&) = delete;

   private:
    TfmMain& owner_;
  };
};
