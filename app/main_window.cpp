/*
 * Builds the main window and wires its parts together. The constructor sets the replaceable hooks
 * and calls FormCreate, which makes the menus, the file manager, the explorer, the viewer tabs and
 * the device host, in an order where later parts use earlier ones. Events of the file manager and
 * the device host come in through lambdas that call methods of the window or hooks the explorer
 * fills. The start-up itself waits for the first showEvent, and the static path methods derive the
 * file locations from one environment variable.
 */
#include "app/main_window.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <QVBoxLayout>
#include <cstdlib>

#include "app/device/u3_host.h"
#include "app/explorer/explorer.h"
#include "app/help/help_window.h"
#include "app/main_window_tab_owner.h"
#include "app/power_inhibitor.h"
#include "fileman/secure_types.h"
#include "fileman/ui/message_box_prompt.h"
#include "platform/private_folder.h"
#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/run_handler.h"
#include "viewers/tabs/viewer_tab_host.h"

namespace {

QString DocumentPath() { return qEnvironmentVariable("U3_DEVICE_DOCUMENT_PATH"); }

}  // namespace

TfmMain::TfmMain(QWidget* owner) : TGTForm(owner) {
  setObjectName(QStringLiteral("fmMain"));
  setWindowTitle(N_("Tarvix™ Kelvane"));
  setWindowFlags(Qt::Window);
  // _Exit ends the process on the spot: no destructors, no exit handlers and no flushing of open
  // streams, so nothing may rely on clean-up after this call.
  EndProcess = [](int exitCode) { std::_Exit(exitCode); };
  DiskRoomOf = [](const QString& folder) { return QueryDiskRoom(folder); };
  FormCreate();
  // Comes after FormCreate, so the menus and pages made there already exist when the texts are
  // translated.
  TranslateComponent();
}

// Qt would delete the child widgets only in the base class destructor, when the members of this
// class, FileMan among them, are already gone. Hence the tabs are deleted by hand while FileMan
// still lives.
TfmMain::~TfmMain() {
  // The viewers' streams and the explorer's list read the file manager: they go before it.
  delete Tabs;
  Tabs = nullptr;
  // The explorer is a page of the tabs and went with them, so the pointer is cleared for the null
  // check in Retranslate.
  Explorer = nullptr;
  // The handler set in FormCreate captures this window and must not outlive it.
  SetHelpHandler({});
  CloseHelpWindows();
}

void TfmMain::FormCreate() {
  Preferences.clear();
  QuitPending = false;
  BuildMenus();

  FileMan = std::make_unique<TFileMan>();
  prompt_ = std::make_unique<TMessageBoxPrompt>();
  // FileMan gets a plain pointer; the window keeps the ownership in prompt_.
  FileMan->Prompt = prompt_.get();
  AssignFileManCallbacks();

  // The explorer and the tabs are made before the layout, which takes Tabs as its only widget
  // below the menu bar.
  HostExplorer();
  HostViewerTabs();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenuBar);
  layout->addWidget(Tabs);
  SaveMenu();
  SetActionList(actionList_);
  resize(900, 600);

  // Needs FileMan, whose icon cache the viewers are registered with.
  RegisterViewerKinds(FileMan->IconCache);

  U3Host = new TU3Host(this);
  U3Host->OnDeviceConnected = [this](TUSBHost* sender, TUSBDevice* device) { DeviceConnected(sender, device); };
  U3Host->OnDeviceDisconnected = [this](TUSBHost* sender, TUSBDevice* device) { DeviceDisconnected(sender, device); };
  U3Host->OnDeviceUpdate = [this](TUSBHost* sender, TUSBDevice* device) { DeviceUpdated(sender, device); };

  SetHelpHandler([this](int helpContext) { ApplicationHelp(1, helpContext); });
  powerInhibitor_ = std::make_unique<TPowerInhibitor>();
}

void TfmMain::BuildMenus() {
  MainMenuBar = new QMenuBar(this);
  MainMenuBar->setObjectName(QStringLiteral("MainMenu"));
  miTools = MainMenuBar->addMenu(N_("&Tools"));
  miTools->setObjectName(QStringLiteral("miTools"));
  // The object name stays fixed while the caption changes with the language, so look an item up by
  // its name. Items made with visible false are the ones kept for an Admin log-in.
  const auto item = [this](const char* name, const char* caption, bool visible) {
    QAction* action = miTools->addAction(caption);
    action->setObjectName(QString::fromLatin1(name));
    action->setVisible(visible);
    return action;
  };
  miChangePass = item("miChangePass", N_("Change Credentials"), true);
  miAuditLog = item("miAuditLog", N_("Audit Log"), false);
  miTools->addSeparator();
  miFormat = item("miFormat", N_("Format"), false);
  acResize = item("acResize", N_("Resize"), false);
  miTools->addSeparator();
  acBackup = item("acBackup", N_("Backup"), true);
  acRestore = item("acRestore", N_("Restore"), true);
  miTools->addSeparator();
  miLanguage = item("miLanguage", N_("Set Language"), true);

  miHelp = MainMenuBar->addMenu(N_("&Help"));
  miHelp->setObjectName(QStringLiteral("miHelp"));
  acHelp = miHelp->addAction(N_("Kelvane Help"));
  acHelp->setObjectName(QStringLiteral("acHelp"));
  acHelp->setShortcut(QKeySequence(Qt::Key_F1));
  acHelp->setShortcutContext(Qt::WindowShortcut);
  // Qt ties the shortcut of an action to the widgets that carry it. With the window as a carrier
  // too, F1 does not depend on the menu bar alone.
  addAction(acHelp);
  miHelp->addSeparator();
  const auto helpItem = [this](const char* name, const char* caption) {
    QAction* action = miHelp->addAction(QString::fromUtf8(caption));
    action->setObjectName(QString::fromLatin1(name));
    return action;
  };
  acWebsite = helpItem("acWebsite", N_("Tarvix™ on the Web"));
  acUpdate = helpItem("acUpdate", N_("Check for Updates"));
  miHelp->addSeparator();
  acAbout = helpItem("acAbout", N_("About Tarvix™ Kelvane"));

  // The commands of the safe arrive with log-in, format, backup and the audit log; until then
  // they stay disabled.
  for (QAction* pending : {miChangePass, miAuditLog, miFormat, acResize, acBackup, acRestore}) {
    pending->setEnabled(false);
  }
  // The handlers can be connected at once, since a disabled action does not emit triggered.
  ConnectHandler(miChangePass, &QAction::triggered, this, &TfmMain::miChangePassClick);
  ConnectHandler(miAuditLog, &QAction::triggered, this, &TfmMain::miAuditLogClick);
  ConnectHandler(acBackup, &QAction::triggered, this, &TfmMain::acBackupExecute);
  ConnectHandler(acRestore, &QAction::triggered, this, &TfmMain::acRestoreExecute);
  ConnectHandler(acWebsite, &QAction::triggered, this, &TfmMain::acWebsiteExecute);
  ConnectHandler(acUpdate, &QAction::triggered, this, &TfmMain::acUpdateExecute);
  ConnectHandler(acAbout, &QAction::triggered, this, &TfmMain::acAboutExecute);
  ConnectHandler(miFormat, &QAction::triggered, this, &TfmMain::miFormatClick);
  ConnectHandler(acResize, &QAction::triggered, this, &TfmMain::acResizeExecute);
  ConnectHandler(miLanguage, &QAction::triggered, this, &TfmMain::miLanguageClick);
  ConnectHandler(acHelp, &QAction::triggered, this, &TfmMain::acHelpExecute);
}

void TfmMain::AssignFileManCallbacks() {
  FileMan->OnOperationStart = [this](TFileMan*, const QString& caption) { FileManOperationStart(caption); };
  // The cancel flag is passed on by reference, so what the window writes into it reaches the file
  // manager. Mind the order of arguments: cancel comes last here but first in the total progress.
  FileMan->OnFileProgress = [this](TFileMan*, const QString& text, uint64_t done, uint64_t total, bool& cancel) {
    FileManFileProgress(text, done, total, cancel);
  };
  FileMan->OnTotalProgress = [this](TFileMan*, bool& cancel, uint64_t done, uint64_t total) {
    FileManTotalProgress(cancel, done, total);
  };
  FileMan->OnOperationEnd = [this](TFileMan*) { FileManOperationEnd(); };
  AssignListCallbacks();
}

void TfmMain::AssignListCallbacks() {
  // The explorer's list follows through the hooks it fills.
  FileMan->OnListClear = [this](TFileMan*) {
    // The hook is looked up at each call, so it may be assigned or cleared after this point. The
    // test is needed because calling an empty std::function throws; the other three hooks follow
    // the same pattern.
    if (OnListClear) OnListClear();
  };
  FileMan->OnListChanged = [this](TFileMan*) {
    if (OnListChanged) OnListChanged();
  };
  FileMan->OnRefresh = [this](TFileMan*) {
    if (OnRefresh) OnRefresh();
  };
  FileMan->OnDirChanged = [this](TFileMan*, const QString& path) {
    if (OnDirChanged) OnDirChanged(path);
  };
}

void TfmMain::Retranslate() {
  TGTForm::Retranslate();
  if (Explorer) Explorer->Retranslate();
}

// The variable is expected without a trailing slash: /mnt/u3/docs gives /mnt/u3/docs/Kelvane/ here
// and /mnt/u3/docs/Kelvane/Kelvane.ini for the settings.
QString TfmMain::GetDataFolder() { return DocumentPath() + QStringLiteral("/Kelvane/"); }
QString TfmMain::GetIniFileName() { return GetDataFolder() + QStringLiteral("Kelvane.ini"); }
QString TfmMain::GetKeyFileName() { return GetDataFolder() + QStringLiteral("safe.tvk"); }
QString TfmMain::GetContainerFileName() { return GetDataFolder() + QStringLiteral("safe.efs"); }
QString TfmMain::GetUsbTempFolder() { return GetDataFolder() + QStringLiteral("temp/"); }
QString TfmMain::GetPcTempFolder() {
  const std::optional<std::string> folder = Platform::PrivateTempFolder();
  // Test the result for empty before adding a file name, or the name alone would be a path
  // relative to the working directory.
  return folder ? QString::fromStdString(*folder) + u'/' : QString();
}

void TfmMain::SetSafeCommandsEnabled(bool enabled) {
  for (QAction* command : {miChangePass, acBackup, acRestore}) {
    command->setEnabled(enabled);
  }
  // Reads adminLoggedIn_ at the time of the call, so that flag has to be set first. Enabling
  // without an Admin log-in turns on the three commands above and leaves the audit log off. Format
  // and Resize are not touched here.
  miAuditLog->setEnabled(enabled && adminLoggedIn_);
}

void TfmMain::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimised window is
  // restored, and do not count as a first showing. The flag is set before the call is queued, so
  // hiding and showing the window again cannot queue a second start-up.
  if (StartsUpOnShow && !startedUp_ && !event->spontaneous()) {
    startedUp_ = true;
    // After the window is on the screen, as the dialogs of the start-up stand in front of it.
    QMetaObject::invokeMethod(
        this, [this] { FormShow(); }, Qt::QueuedConnection);
  }
}
