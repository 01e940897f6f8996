// The screens program of the program's shell (ui/support/screens_program.h): the main window
// empty and over a small safe of its own, the help window and the device wait.
#include <QComboBox>
#include <QItemSelectionModel>
#include <QString>
#include <QTemporaryDir>
#include <QToolButton>
#include <memory>

#include "app/device/usb_wait.h"
#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "app/help/help_window.h"
#include "app/main_window.h"
#include "app/session/container_file.h"
#include "engine/efstream.h"
#include "ui/core/help_contexts.h"
#include "ui/support/screens_program.h"
#include "viewers/tabs/viewer_tab_host.h"

namespace {

constexpr uint64_t kSafeBytes = 16 * 1024 * 1024;

// The stream is local, so it is gone before the next file is made.
void PutText(EFS::TEFilesystem& engine, const char16_t* path, const QByteArray& text) {
  EFS::TEFStream stream(path, EFS::TEFStream::fmCreate, &engine);
  stream.Write(text.constData(), static_cast<int32_t>(text.size()));
}

// A small safe of its own, mounted in the window as a log-in mounts it, the explorer in
// /Documents with one row selected.
class TScreenSafe {
 public:
  // The steps depend on each other: the container file is made, then the file system in it, then
  // the container is mounted, and only then can the engine mount it. The folders come before the
  // files put into them.
  explicit TScreenSafe(TfmMain& main) : main_(main) {
    const QString path = folder_.filePath(QStringLiteral("safe.efs"));
    // The same key makes the file system and mounts it below.
    const SecureBytes key(32, uint8_t{7});
    CreateContainerFile(path, false, kSafeBytes);
    CreateFileSystem(path, key, true);
    main.Container.Mount(EFS::IContainer::kModeReadWrite, path.toStdU16String());
    EFS::TEFilesystem& engine = *main.FileMan->Filesystem;
    EFS::TBlockManagerSettings quick;
    quick.StartPause = std::chrono::milliseconds(0);
    engine.SetBlockManagerSettings(quick);
    engine.Init();
    engine.Mount(&main.Container, key.data(), static_cast<uint16_t>(key.size()));
    engine.MakeDir(u"/Documents");
    engine.MakeDir(u"/Documents/Letters");
    PutText(engine, u"/Documents/minutes.txt",
            "Minutes of the meeting, 14 May\n\nPresent: Anna, Ben, Clara\n\n1. The budget for 2026 is agreed.\n"
            "2. The new office opens in September.\n3. Next meeting: 11 June.\n");
    PutText(engine, u"/Documents/budget 2026.xlsx", QByteArray(48213, 'b'));
    PutText(engine, u"/Documents/contract.pdf", QByteArray(284100, 'c'));
    PutText(engine, u"/Documents/holiday.jpg", QByteArray(125000, 'h'));
    PutText(engine, u"/Documents/notes.rtf", QByteArray(900, 'n'));
    // Announced only after the files are written, so the explorer lists a finished safe.
    main.FileMan->Mounted = true;
    main.OnMounted();
    main.Explorer->cbAddress->setEditText(QStringLiteral("/Documents"));
    main.Explorer->SpeedButton1->click();
    // Secure View in the viewer screen acts on this row.
    Select(QStringLiteral("minutes.txt"));
  }
  // Tabs are closed before the safe they read from is unmounted. The members go after this body,
  // so the temporary folder is deleted only once the container is released.
  ~TScreenSafe() {
    main_.CloseAllTabs();
    main_.UnmountSafe();
  }

  // A name that is not listed leaves the selection as it was.
  void Select(const QString& name) {
    TExplorer& explorer = *main_.Explorer;
    for (int row = 0; row < explorer.Model->rowCount(); ++row) {
      if (explorer.Model->Record(row).Name == name) {
        explorer.FileView->Selection->setCurrentIndex(explorer.Model->index(row, 0),
                                                      QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      }
    }
  }

 private:
  // Not owned; the window must outlive this object, whose destructor still uses it.
  TfmMain& main_;
  QTemporaryDir folder_;
};

// The main window without its start-up, which would wait for a device; it keeps the windows it
// shows, the help window among them.
std::unique_ptr<TfmMain> mainForm;
// Declared after the window and so destroyed before it, should the clean-up in main() not run.
std::unique_ptr<TScreenSafe> safe;
// The window to take when a screen function returns null; it is not owned here.
QWidget* shownByMain = nullptr;

// Built on first use and shared by the screens that need it.
TfmMain& Main() {
  if (!mainForm) {
    mainForm = std::make_unique<TfmMain>();
    mainForm->StartsUpOnShow = false;
  }
  return *mainForm;
}

// Returns null because the window stays owned by mainForm; the caller finds it through
// shownByMain.
std::unique_ptr<QWidget> MainShown() {
  Main().show();
  shownByMain = &Main();
  return nullptr;
}

std::unique_ptr<QWidget> MainOverSafe() {
  safe = std::make_unique<TScreenSafe>(Main());
  return MainShown();
}

std::unique_ptr<QWidget> MainViewing() {
  MainOverSafe();
  Main().Explorer->acSecureView->trigger();
  return nullptr;
}

// The help window belongs to the main window, so it too is passed on through shownByMain.
std::unique_ptr<QWidget> Help() {
  Main().ApplicationHelp(1, kIntegrityHelpContext);
  shownByMain = Main().HelpWindow();
  return nullptr;
}

// The device wait is the one screen that hands over a window of its own.
TScreens Screens() {
  return {
      {QStringLiteral("main"), MainShown},
      {QStringLiteral("main-explorer"), MainOverSafe},
      {QStringLiteral("main-viewer"), MainViewing},
      {QStringLiteral("help"), Help},
      {QStringLiteral("device-wait"), [] { return Shown(std::make_unique<TfmUSBWait>()); }},
  };
}

}  // namespace

int main(int argc, char** argv) {
  return RunScreensProgram(argc, argv, {Screens, [] { return shownByMain; }, [] {
                                          // The safe goes first, as its destructor closes tabs in
                                          // the main window.
                                          safe.reset();
                                          mainForm.reset();
                                        }});
}
