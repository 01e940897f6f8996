#pragma once
// TfmMain: the main window, the shell of the program's actions and its life cycle. It waits
// for the device of the run, takes the device's instance lock, logs in (or runs the first-run
// configuration), keeps the preferences and the language, answers every help request and
// shows the integrity boxes. The explorer inside it is a placeholder until it is built.
//
// The class is split over files by job:
//   main_window.cpp              construction, FormCreate, menus and actions, the data paths
//   main_window_startup.cpp      FormShow: the start-up sequence and its handler, the device
//                                wait, the device lock, the leftover clear copies
//   main_window_session.cpp      LoginAndMount and ConfigureDevice
//   main_window_preferences.cpp  LoadPreferences, SavePreferences, ChooseLanguage, miLanguageClick
//   main_window_help.cpp         ApplicationHelp, acHelpExecute, the help window
//   main_window_errors.cpp       FatalErrorBox and SeriousErrorBox
//   main_window_quit.cpp         RequestQuit and the device events
//
// Promises:
// - Start-up runs once, on the first showing; every failure in it is shown and closes the
//   window. Nothing is written on a cancelled start but the preferences of the first run.
// - The process ends with exit code 1 when the device of the run is removed, never for
//   another device.
// - Every help window closes with the main window.
#include <QPointer>
#include <QStringList>
#include <functional>
#include <memory>

#include "app/help/help_window.h"
#include "engine/winfile_container.h"
#include "fileman/fileman.h"
#include "ui/gt_form.h"

class QAction;
class QMenu;
class QMenuBar;
class QLabel;

class TMessageBoxPrompt;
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

  // The start-up sequence, run by the first showing of the window.
  void StartUp();
  bool WaitForDevice();
  bool CreateInstanceMutex();
  void ShredLeftoverTempFiles();

  // Session (main_window_session.cpp).
  bool LoginAndMount();
  void ConfigureDevice();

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
  // Formats the safe anew after a fatal error; set by the log-in code once it exists.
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
  QStringList BackHistory;
  bool QuitPending = false;
  QStringList Preferences;  // name=value lines of the section "Preferences"
  TU3Host* U3Host = nullptr;
  TUSBDevice* Device = nullptr;
  QStringList PathClipboard;
  int SortColumn = -1;
  int HotColumn = -1;
  bool SortAscending = true;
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
  QLabel* pgFileMan;  // the explorer's place

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
  void BuildMenus();
  void RunStartUpHandler();
  // The file manager's callbacks, filled by the explorer.
  void AssignFileManCallbacks();
  void RetranslateOpenForms();

  std::unique_ptr<TMessageBoxPrompt> prompt_;
  std::unique_ptr<TPowerInhibitor> powerInhibitor_;
  QPointer<THelpWindow> helpWindow_;
  bool startedUp_ = false;
  bool adminLoggedIn_ = false;
};
