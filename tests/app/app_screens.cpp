// Shows one window of the program's shell on the screen and saves a screenshot of it, for people
// to look at:
//   kelvane_app_screens --list
//   kelvane_app_screens <screen>[:de] <picture.png>
// Prints the size of the window in pixels as WIDTHxHEIGHT once the picture is saved.
#include <QApplication>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QString>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>
#include <memory>

#include "app/device/usb_wait.h"
#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "app/help/help_window.h"
#include "app/main_window.h"
#include "app/session/container_file.h"
#include "engine/efstream.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/support/screenshot.h"
#include "viewers/tabs/viewer_tab_host.h"

namespace {

constexpr uint64_t kSafeBytes = 16 * 1024 * 1024;

void PutText(EFS::TEFilesystem& engine, const char16_t* path, const QByteArray& text) {
  EFS::TEFStream stream(path, EFS::TEFStream::fmCreate, &engine);
  stream.Write(text.constData(), static_cast<int32_t>(text.size()));
}

// A small safe of its own, mounted in the window as a log-in mounts it, the explorer in
// /Documents with one row selected.
class TScreenSafe {
 public:
  explicit TScreenSafe(TfmMain& main) : main_(main) {
    const QString path = folder_.filePath(QStringLiteral("safe.efs"));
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
    main.FileMan->Mounted = true;
    main.OnMounted();
    main.Explorer->cbAddress->setEditText(QStringLiteral("/Documents"));
    main.Explorer->SpeedButton1->click();
    Select(QStringLiteral("minutes.txt"));
  }
  ~TScreenSafe() {
    main_.CloseAllTabs();
    main_.UnmountSafe();
  }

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
  TfmMain& main_;
  QTemporaryDir folder_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  if (arguments.size() == 2 && arguments[1] == QStringLiteral("--list")) {
    std::printf(
        "main main:de main-explorer main-explorer:de main-viewer main-viewer:de help help:de device-wait "
        "device-wait:de\n");
    return 0;
  }
  if (arguments.size() != 3) {
    std::fprintf(stderr, "usage: %s --list | <screen>[:de] <picture.png>\n", argv[0]);
    return 2;
  }
  const QString screen = arguments[1].section(u':', 0, 0);
  const QString language = arguments[1].section(u':', 1, 1);
  Translation::UseLanguage(language.isEmpty() ? QStringLiteral("en") : language);

  // The main window without its start-up, which would wait for a device.
  TfmMain main;
  main.StartsUpOnShow = false;
  if (screen == QStringLiteral("main")) {
    main.show();
    return SaveScreenshot(&main, arguments[2]);
  }
  if (screen == QStringLiteral("main-explorer") || screen == QStringLiteral("main-viewer")) {
    TScreenSafe safe(main);
    main.show();
    if (screen == QStringLiteral("main-viewer")) main.Explorer->acSecureView->trigger();
    return SaveScreenshot(&main, arguments[2]);
  }
  if (screen == QStringLiteral("help")) {
    main.ApplicationHelp(1, kIntegrityHelpContext);
    return SaveScreenshot(main.HelpWindow(), arguments[2]);
  }
  if (screen == QStringLiteral("device-wait")) {
    TfmUSBWait wait;
    wait.show();
    return SaveScreenshot(&wait, arguments[2]);
  }
  std::fprintf(stderr, "unknown window: %s\n", qPrintable(screen));
  return 2;
}
