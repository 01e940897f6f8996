// The program entry: hardening first, then the per-user instance lock, the translations, and
// the long-lived windows around the main window.
#include <QApplication>
#include <QIcon>

#include "app/device/usb_wait.h"
#include "app/kelvane_application.h"
#include "app/main_window.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/find.h"
#include "fileman/ui/progress_dlg.h"
#include "fileman/ui/temp_choice.h"
#include "ui/core/translation.h"
#include "ui/set_lang.h"

int main(int argc, char* argv[]) {
  // Before anything is read that could end up in a core file.
  const int hardening = TKelvaneApplication::HardenProcess();

  QApplication application(argc, argv);
  QString lockError;
  // The lock is taken after QApplication exists, because the failure box is a widget, and before
  // the main window is built, so a second copy never creates one.
  switch (TKelvaneApplication::TakeInstanceLock(lockError)) {
    case TKelvaneApplication::InstanceOutcome::Alone:
      break;
    case TKelvaneApplication::InstanceOutcome::AnotherCopyRuns:
      return 0;
    case TKelvaneApplication::InstanceOutcome::LockFailed:
      TKelvaneApplication::ShowLockFailure(lockError);
      return 1;
  }
  if (hardening != 0) {
    qWarning("Core dumps could not be turned off (errno %d).", hardening);
  }

  // The constructor of TfmMain already translates its texts, so a language has to be in use by
  // then.
  Translation::UseLanguage(QStringLiteral("en"));
  QApplication::setApplicationName(QStringLiteral("Kelvane"));
  QApplication::setApplicationDisplayName(QStringLiteral("Tarvix™ Kelvane"));

  TfmMain main;
  // These windows have main as parent but live on the stack. Declared after it, they are destroyed
  // first and leave its list of children; declared before it, they would be deleted twice.
  TfmTempChoice tempChoice(&main);
  TfmFileMon fileMonitor(&main);
  TfmProgressDlg progress(&main);
  TfmSetLang setLanguage(&main);
  TfmFind find(&main);
  TfmUSBWait usbWait(&main);
  for (QWidget* form :
       std::initializer_list<QWidget*>{&tempChoice, &fileMonitor, &progress, &setLanguage, &find, &usbWait}) {
    // A widget with a parent is drawn inside it unless it carries the window flag.
    form->setWindowFlag(Qt::Window);
  }

  main.FileMonitor = &fileMonitor;
  main.ProgressDlg = &progress;
  main.FindWindow = &find;
  main.TempChoice = &tempChoice;
  TKelvaneApplication process;
  // The handler refers to main, so process is declared later and ends earlier.
  process.WatchQuitSignals([&main](bool atOnce) { main.RequestQuit(atOnce); });

  // Showing the window only queues the start-up, which then runs inside exec().
  main.show();
  return application.exec();
}
