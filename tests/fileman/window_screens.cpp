// The screens program of the file manager's, the key store's and the shared windows
// (ui/support/screens_program.h), filled with a file five folders deep.
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>
#include <memory>

#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/find.h"
#include "fileman/ui/progress_dlg.h"
#include "fileman/ui/properties.h"
#include "fileman/ui/temp_choice.h"
#include "keystore/ui/changepass.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/set_lang.h"
#include "ui/step_window.h"
#include "ui/support/screens_program.h"
#include "ui/support/text_fit.h"

namespace {

using namespace FileManTesting;

const QString kTemporaryFolder = QStringLiteral("/run/user/1000/kelvane-temporary-copies/");

// A real safe holding the deep file, made as the window tests make theirs.
class ScreenSafe : public TFixtureOutsideTest<WindowSafeTest> {
 public:
  // The base class is a test fixture, used here without a running test; the login and the deep
  // file that a test body would set up are therefore done on construction.
  ScreenSafe() {
    LogInAs(TAccessLevel::Admin);
    MakeDeepFile(Engine());
  }
  // Opens the fixture's file manager to the functions below. The reference is valid only as long
  // as the ScreenSafe lives.
  TFileMan& FileMan() { return *fileMan; }
  using WindowSafeTest::Row;
};

// Shared by the screens that need a safe, and empty until the first of them asks through Safe().
// The function passed in main() destroys it.
std::unique_ptr<ScreenSafe> safe;

ScreenSafe& Safe() { return MadeOnFirstUse(safe); }

// Goes straight to a page by its index instead of stepping through the wizard. The size slider is
// filled whichever page is asked for, though only the size screen is about it.
std::unique_ptr<QWidget> WizardOn(int page) {
  auto wizard = std::make_unique<TfmConfWiz>();
  // The range comes first because a slider clamps its value to the current range: with Qt's
  // default of 0 to 99, 2048 would end up as 99.
  wizard->tbSize->setRange(64, 120000);
  wizard->tbSize->setValue(2048);
  wizard->show();
  wizard->pcWizard->setCurrentIndex(page);
  return wizard;
}

// There is no show() here since BeginOperation brings the window up, and no EndOperation, which
// would finish the operation before the picture is taken. The bars stand partly filled, at 40 of
// 100 and 1 of 3.
std::unique_ptr<QWidget> Progress() {
  auto dialog = std::make_unique<TfmProgressDlg>();
  dialog->BeginOperation(Translation::Translate("Copying"));
  bool cancel = false;
  dialog->ShowFileProgress(FillPlaceholders(Translation::Translate("%s to %s"),
                                            {LongSafeFolder() + u'/' + LongFileName(), kTemporaryFolder}),
                           40, 100, cancel);
  dialog->ShowTotalProgress(cancel, 1, 3);
  return dialog;
}

std::unique_ptr<QWidget> Properties() {
  auto dialog = std::make_unique<TfmProperties>();
  dialog->ShowItem(Safe().FileMan(), Safe().Row(LongSafeFolder(), LongFileName()), LongSafeFolder());
  dialog->show();
  return dialog;
}

std::unique_ptr<QWidget> Find() {
  auto window = std::make_unique<TfmFind>();
  // The window points into the shared safe and does not own it, so the safe must not be reset
  // while the window is in use. It is set before the click below, which starts the search.
  window->FileMan = &Safe().FileMan();
  window->show();
  window->edFilename->setText(QStringLiteral("*"));
  window->edLocation->setText(QStringLiteral("/"));
  window->cbRecursive->setChecked(true);
  window->Button1->click();
  return window;
}

std::unique_ptr<QWidget> FileMonitor() {
  auto window = std::make_unique<TfmFileMon>();
  window->FileMan = &Safe().FileMan();
  for (TMonitoredState state : {TMonitoredState::Editing, TMonitoredState::Finished, TMonitoredState::Cancelled}) {
    window->Items.push_back({kTemporaryFolder + QStringLiteral("1234567_") + LongFileName(), LongFileName(),
                             LongSafeFolder(), state, -1, TMonitoredState::Cancelled});
  }
  // Needed after Items is filled by hand: the rows are built from it here.
  window->Retranslate();
  window->show();
  return window;
}

// The step window belongs to its module; the picture is taken of the window it shows.
std::unique_ptr<QWidget> StepWindowShown() {
  ShowStepWindow(QStringLiteral("Tarvix™ Kelvane"),
                 {QStringLiteral("Writing the audit log"), QStringLiteral("Flushing the file system"),
                  QStringLiteral("Closing the safe and releasing\nthe device for removal")});
  NextStep();
  // There is no widget to hand over, as the module keeps its own window; ShownStepWindow() finds
  // that one instead.
  return nullptr;
}

// Each entry pairs a name with a function, so a window is built only when its function is called.
// The wizard entries pass page indices of pcWizard, which must follow if its pages are reordered.
TScreens Screens() {
  return {
      {QStringLiteral("login"), [] { return Shown(std::make_unique<TfmLogin>()); }},
      {QStringLiteral("change-credentials"), [] { return Shown(std::make_unique<TfmChangePass>()); }},
      {QStringLiteral("wizard-licence"), [] { return WizardOn(0); }},
      {QStringLiteral("wizard-username"), [] { return WizardOn(1); }},
      {QStringLiteral("wizard-shred"), [] { return WizardOn(5); }},
      {QStringLiteral("wizard-congratulations"), [] { return WizardOn(6); }},
      {QStringLiteral("wizard-size"), [] { return WizardOn(7); }},
      {QStringLiteral("language"), [] { return Shown(std::make_unique<TfmSetLang>()); }},
      {QStringLiteral("steps"), StepWindowShown},
      {QStringLiteral("progress"), Progress},
      {QStringLiteral("properties"), Properties},
      {QStringLiteral("find"), Find},
      {QStringLiteral("file-monitor"), FileMonitor},
      {QStringLiteral("temporary-copy"), [] { return Shown(std::make_unique<TfmTempChoice>()); }},
  };
}

// Looks the window up by object name among the top-level widgets, so renaming that object would
// make this return null. A hidden one does not count.
QWidget* ShownStepWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == QLatin1String("StepWindow") && widget->isVisible()) return widget;
  }
  return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  // The last function closes the step window and destroys the safe explicitly. Left to itself, the
  // global pointer would release the safe only during static destruction, after main() has
  // returned.
  return RunScreensProgram(argc, argv, {Screens, ShownStepWindow, [] {
                                          CloseStepWindow();
                                          safe.reset();
                                        }});
}
