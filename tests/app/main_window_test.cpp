// The main window's start over a real simulated device and a real data folder, every box
// answered by the scripted answerer and every dialog driven as it appears: the launcher box,
// the device wait, the first run and its preferences, the language, help, the leftover clear
// copies, quit requests and the removal of the device.
#include "app/main_window.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <optional>

#include "app/device/usb_wait.h"
#include "app/ini_section.h"
#include "fileman/ui/file_monitor.h"
#include "keystore/ui/confwiz.h"
#include "keystore/ui/login.h"
#include "platform/process/instance_lock.h"
#include "platform/support/u3_device_folder.h"
#include "ui/core/translation.h"
#include "ui/help_request.h"
#include "ui/set_lang.h"
#include "ui/support/modal_script.h"
#include "ui/support/modal_watchdog.h"
#include "ui/support/window_test.h"

namespace {

// Drives the main window from its start to its end with a simulated stick. Description makes the
// text that defines a stick, the fixture writes it to a U3DeviceFolder and points two environment
// variables at the device and its documents, and commands sent to that folder connect or remove
// sticks while a window runs. ModalScript handles dialogs by class name and the answerer handles
// message boxes, so the modal start-up needs no user. Tests of the whole start show the window and
// wait until it has closed again; those that need an idle window clear StartsUpOnShow or never
// show it.
std::string Description(const std::string& serial, const QString& documents) {
  return "serial = " + serial +
         "\nstring2 = Kelvane\nstring3 = Test\nstring4 = 1.0\nvalue = 0\ncapabilities = 0 1 2\n"
         "domain = 0x100 16777216 Launchpad\ndomain = 0x200 1073741824 " +
         documents.toStdString() + "\ndomain = 0x400 268435456 Private\nprivate-area = available\n";
}

// Finds the row by the code in its user data, not by its visible text. The choice is read back
// before OK is clicked: a code that is not in the list is recorded as a failure and the dialog
// rejected, because a dialog left open would hold up the modal loop and the test with it. The cast
// is unchecked, so the step may be registered for TfmSetLang only.
void ChooseInSetLang(QDialog& dialog, const QString& code) {
  auto& setLang = static_cast<TfmSetLang&>(dialog);
  for (int row = 0; row < setLang.lbLanguages->count(); ++row) {
    if (setLang.lbLanguages->item(row)->data(Qt::UserRole).toString() == code) {
      setLang.lbLanguages->setCurrentRow(row);
    }
  }
  if (setLang.SelectedCode() != code) {
    ADD_FAILURE() << "no language " << code.toStdString() << " to choose";
    setLang.reject();
    return;
  }
  setLang.btOK->click();
}

class MainWindowTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    documents = data.path() + "/documents";
    QDir().mkpath(documents);
    // A serial of its own: a window keeps its stick's lock until the process ends.
    static int run = 0;
    // Process 4242 gives its first stick the serial KLVTEST4242N1 and the next KLVTEST4242N2. The
    // process id also keeps test programs that run side by side apart.
    folder.WriteDescription(
        "stick", Description("KLVTEST" + std::to_string(::getpid()) + "N" + std::to_string(++run), documents));
    folder.HoldFifoOpen();
    qputenv("U3_DAPI_CONNECT_STRING", QByteArray::fromStdString(folder.Path()));
    qputenv("U3_DEVICE_DOCUMENT_PATH", documents.toUtf8());
  }
  // The environment and the language belong to the whole process, so they are put back here.
  // Without that, a test that ends in German would hand German texts to the next one.
  void TearDown() override {
    qunsetenv("U3_DAPI_CONNECT_STRING");
    qunsetenv("U3_DEVICE_DOCUMENT_PATH");
    Translation::UseLanguage("en");
    WindowTest::TearDown();
  }

  // Shows the window and waits until its start-up has closed it again.
  void RunUntilClosed(TfmMain& main) {
    main.show();
    // The wait keeps the event loop running for up to 20 seconds. A timeout is recorded but does
    // not leave the test, so the expectations after the call are still checked.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 20000)) << "the start-up never ended";
  }

  // Makes the two files of a configured device, so the start goes to the log-in.
  void MakeConfiguredDevice() {
    // The data folder comes first, because opening a file for writing does not create its folder.
    // Both files stay empty: their presence is enough to bring up the log-in.
    QDir().mkpath(TfmMain::GetDataFolder());
    for (const QString& file : {TfmMain::GetKeyFileName(), TfmMain::GetContainerFileName()}) {
      QFile out(file);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    }
  }

  // Plugs the stick in while the device wait is shown; a wait still open later is cancelled.
  ModalScript::Step plugIn = [this](QDialog& wait) {
    // folder is declared further down, but it is only touched when the step runs, and by then the
    // whole fixture exists.
    folder.Send("connect stick");
    // The dialog is the timer's context, so the shot lapses if the dialog is destroyed before the
    // 10 seconds are over.
    QTimer::singleShot(10000, &wait, &QDialog::reject);
  };
  QTemporaryDir data;
  QString documents;
  U3DeviceFolder folder;
};

TEST_F(MainWindowTest, WithoutTheConnectionStringTheLauncherBoxEndsTheRun) {
  for (const char* variable : {"U3_DAPI_CONNECT_STRING", "U3_DEVICE_DOCUMENT_PATH"}) {
    SCOPED_TRACE(variable);
    // Only one of the two variables is missing in each pass, which shows that either one alone is
    // enough to stop the start.
    qunsetenv(variable);
    answerer.Answer({DialogButton::OK});
    ModalScript dialogs;
    TfmMain main;
    RunUntilClosed(main);
    ASSERT_EQ(answerer.AskedTexts(), QStringList{"Please run Tarvix(tm) Kelvane from the U3 Launchpad!"});
    EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
    EXPECT_TRUE(dialogs.Seen.isEmpty()) << "no device wait without the launcher";
    EXPECT_FALSE(QFileInfo::exists(documents + "/Kelvane")) << "nothing written";
    // The next pass looks at the first box and at the whole list again, so the box of this pass
    // must be forgotten.
    answerer.ForgetAsked();
    // Puts back what the first pass removed, so that the second pass lacks the documents path and
    // nothing else.
    qputenv("U3_DAPI_CONNECT_STRING", QByteArray::fromStdString(folder.Path()));
  }
}

TEST_F(MainWindowTest, CancelInTheDeviceWaitWritesNothing) {
  ModalScript dialogs;  // rejects the wait dialog
  TfmMain main;
  RunUntilClosed(main);
  // Seen also lists dialogs without a step of their own, so the exact comparison proves that
  // nothing followed the cancelled wait.
  EXPECT_EQ(dialogs.Seen, QStringList{"TfmUSBWait"});
  EXPECT_TRUE(answerer.Asked().empty());
  EXPECT_FALSE(QFileInfo::exists(documents + "/Kelvane"));
}

TEST_F(MainWindowTest, FirstRunInGermanStoresTheLanguageAndTheNextStartIsGerman) {
  {
    ModalScript dialogs;
    dialogs.On("TfmUSBWait", plugIn);  // the wait closes itself once the device is there
    dialogs.On("TfmSetLang", [](QDialog& dialog) { ChooseInSetLang(dialog, "de"); });
    QString wizardTitle;
    dialogs.On("TfmConfWiz", [&](QDialog& dialog) {
      wizardTitle = dialog.windowTitle();
      // Rejecting the wizard ends the start-up and closes the window, which RunUntilClosed waits
      // for.
      dialog.reject();
    });
    TfmMain main;
    RunUntilClosed(main);
    EXPECT_EQ(dialogs.Seen, (QStringList{"TfmUSBWait", "TfmSetLang", "TfmConfWiz"}));
    EXPECT_EQ(wizardTitle, "Tarvix™ Kelvane Konfigurationsassistent") << "the wizard speaks the chosen language";
    // The language is already stored although the wizard was cancelled, so the choice does not
    // depend on a finished configuration.
    EXPECT_EQ(ReadIniSection(TfmMain::GetIniFileName(), "Preferences"), QStringList{"language=de"});
  }

  // Back to English, so that the German of the second start can only come from the stored
  // preference.
  Translation::UseLanguage("en");
  MakeConfiguredDevice();
  // The first window keeps its stick's lock until the process ends: the next start comes from
  // a stick of another serial number with the same documents.
  folder.WriteDescription("stick", Description("KLVNEXT" + std::to_string(::getpid()), documents));
  ModalScript dialogs;
  dialogs.On("TfmUSBWait", plugIn);
  QString loginTitle;
  dialogs.On("TfmLogin", [&](QDialog& dialog) {
    loginTitle = dialog.windowTitle();
    dialog.reject();
  });
  TfmMain main;
  RunUntilClosed(main);
  // With a stored language and the two files in place, neither the language dialog nor the wizard
  // appears.
  EXPECT_EQ(dialogs.Seen, (QStringList{"TfmUSBWait", "TfmLogin"}));
  EXPECT_EQ(loginTitle, "Tarvix™ Kelvane Anmeldung");
  EXPECT_EQ(Translation::CurrentLanguage(), "de");
}

TEST_F(MainWindowTest, AnUnknownStoredLanguageShowsEnglishAndStaysStored) {
  QDir().mkpath(TfmMain::GetDataFolder());
  WriteIniSection(TfmMain::GetIniFileName(), "Preferences", {"language=xx", "zoom=3"});
  // Starting from German makes the English result a real change and not just the state left from
  // before.
  Translation::UseLanguage("de");
  TfmMain main;
  main.LoadPreferences();
  EXPECT_EQ(Translation::CurrentLanguage(), "en");
  EXPECT_EQ(main.Preference("language"), "xx");
  // The list is written back as it was read: the unknown xx is not replaced by the en in use, and
  // zoom, which plays no part here, survives too.
  main.SavePreferences();
  EXPECT_EQ(ReadIniSection(TfmMain::GetIniFileName(), "Preferences"), (QStringList{"language=xx", "zoom=3"}));
}

TEST_F(MainWindowTest, WithoutAPreferencesFileTheStartIsEnglishAndNothingIsWritten) {
  Translation::UseLanguage("de");
  TfmMain main;
  main.LoadPreferences();
  EXPECT_EQ(Translation::CurrentLanguage(), "en");
  // The default exists in memory only. Loading adds language=en to the list but must not create
  // the file.
  EXPECT_EQ(main.Preferences, QStringList{"language=en"});
  EXPECT_FALSE(QFileInfo::exists(TfmMain::GetIniFileName()));
}

TEST_F(MainWindowTest, SwitchingTheLanguageRetranslatesEveryOpenWindowAndSavesIt) {
  QDir().mkpath(TfmMain::GetDataFolder());
  QFile ini(TfmMain::GetIniFileName());
  ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
  ini.write("; kept\r\n[Other]\r\nkey=1\r\n[Preferences]\r\nlanguage=de\r\nzoom=3\r\n[Last]\r\nx=y\r\n");
  ini.close();
  TfmMain main;
  // Without this, showing the window would begin the start-up with its device wait.
  main.StartsUpOnShow = false;
  main.LoadPreferences();
  TfmFileMon monitor(&main);
  monitor.show();
  main.show();
  ASSERT_EQ(main.miLanguage->text(), "Sprache einstellen");
  // The German title is the yardstick for the loop, which saves writing out the monitor's title in
  // both languages.
  const QString germanMonitor = monitor.windowTitle();

  // The file starts with de, so the three passes switch away, back and away again, and en is what
  // must be on disk at the end.
  for (const char* code : {"en", "de", "en"}) {
    ModalScript dialogs;
    dialogs.On("TfmSetLang", [code](QDialog& dialog) { ChooseInSetLang(dialog, code); });
    main.miLanguageClick();
    // The std::string makes this a comparison of text; two const char pointers would compare
    // addresses.
    EXPECT_EQ(main.miLanguage->text(), code == std::string("en") ? "Set Language" : "Sprache einstellen");
    EXPECT_EQ(main.acHelp->text(), code == std::string("en") ? "Kelvane Help" : "Kelvane-Hilfe");
    // The two sides must agree: the title equals the German one for de and differs for en. A
    // window that kept its old language would fail in one of the passes.
    EXPECT_EQ(monitor.windowTitle() == germanMonitor, code == std::string("de")) << code;
  }
  QFile saved(TfmMain::GetIniFileName());
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  // Only the language value differs from the bytes written above. The comment, the other sections
  // and zoom keep their places.
  EXPECT_EQ(saved.readAll(),
            "; kept\r\n[Other]\r\nkey=1\r\n[Preferences]\r\nlanguage=en\r\nzoom=3\r\n[Last]\r\nx=y\r\n");
}

TEST_F(MainWindowTest, TheToolsMenuHoldsTheItemsInOrderWithTheirVisibility) {
  TfmMain main;
  QStringList items;
  for (QAction* action : main.miTools->actions()) {
    // QAction::isVisible reports the action's own setting, so the menu need not be open. The
    // result is the state of a fresh window before a log-in: for example, miFormat is listed as
    // miFormat(hidden).
    items << (action->isSeparator() ? "-" : action->objectName() + (action->isVisible() ? "" : "(hidden)"));
  }
  EXPECT_EQ(items, (QStringList{"miChangePass", "miAuditLog(hidden)", "-", "miFormat(hidden)", "acResize(hidden)", "-",
                                "acBackup", "acRestore", "-", "miLanguage"}));
  EXPECT_EQ(main.acHelp->shortcut(), QKeySequence(Qt::Key_F1));
  EXPECT_EQ(main.windowTitle(), "Tarvix™ Kelvane");
}

TEST_F(MainWindowTest, HelpOpensThePageOfEachContextAndF1TheContents) {
  TfmMain main;
  main.StartsUpOnShow = false;
  main.show();
  // The key press goes through the window's shortcut handling, which needs the window to be
  // active.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
  QTest::keyClick(&main, Qt::Key_F1);
  ASSERT_NE(main.HelpWindow(), nullptr);
  EXPECT_EQ(main.HelpWindow()->Topic(), 0);
  EXPECT_TRUE(main.HelpWindow()->Browser->toPlainText().contains("Kelvane Help"));

  const int contexts[] = {1000, 1001, 1002, 1003, 1004, 1005, 2004, 3000, 3001, 3005,
                          3008, 3009, 3010, 3011, 5001, 6001, 6002, 7001, 7002, 8001};
  for (const char* language : {"en", "de"}) {
    Translation::UseLanguage(language);
    for (int context : contexts) {
      // The request names no window, yet it must reach the help window of main.
      RequestHelp(context);
      EXPECT_EQ(main.HelpWindow()->Topic(), context) << language;
      // The page is looked up in the current language: context 1000 in German must give a path
      // with /de/help/1000.html.
      EXPECT_TRUE(THelpWindow::PageFile(context).contains(QString("/%1/help/%2.html").arg(language).arg(context)))
          << language << " " << context;
    }
  }

  // A form's own F1 key asks for its topic.
  TfmFileMon monitor;
  // The monitor has no parent, and the loop left the help window at 8001, so a 6002 there can only
  // come from this key press.
  monitor.SetHelpContext(6002);
  monitor.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&monitor));
  QTest::keyClick(&monitor, Qt::Key_F1);
  EXPECT_EQ(main.HelpWindow()->Topic(), 6002);

  // The QPointer turns null if closing destroys the help window, so the wait accepts a deleted
  // window as well as a hidden one and never follows a dangling pointer.
  QPointer<THelpWindow> help = main.HelpWindow();
  main.close();
  EXPECT_TRUE(QTest::qWaitFor([&] { return help.isNull() || !help->isVisible(); }));
}

TEST_F(MainWindowTest, TheIntegrityBoxesShowTheirTextsWithHelp) {
  TfmMain main;
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  main.FatalErrorBox("Incorrect filesystem signature!");
  main.SeriousErrorBox("Block 7 cannot be read.");
  ASSERT_EQ(answerer.Asked().size(), 2u);
  // The references point into the answerer's list, so no further box may be asked while they are
  // in use.
  const MessageBoxRequest& fatal = answerer.Asked()[0];
  EXPECT_EQ(fatal.helpContext, 8001);
  EXPECT_EQ(fatal.buttons, DialogButton::OK | DialogButton::Help) << "no reformat offer before an Admin log-in";
  EXPECT_TRUE(fatal.text.contains("serious problem:\n\nIncorrect filesystem signature!\n\n"));
  EXPECT_TRUE(fatal.text.contains("plug it in firmly"));
  const MessageBoxRequest& serious = answerer.Asked()[1];
  EXPECT_EQ(serious.helpContext, 8001);
  EXPECT_EQ(serious.buttons, DialogButton::OK | DialogButton::Help);
  EXPECT_TRUE(serious.text.contains("Block 7 cannot be read.\n\nActions that may have caused this error include"));
}

class LeftoverCopiesTest : public MainWindowTest {
 protected:
  // A count of 0 still makes the folder, which gives the case of an empty folder. The open is
  // checked with EXPECT because the ASSERT macros cannot be used in a method that returns a value.
  QStringList MakeLeftovers(int count) {
    QDir().mkpath(TfmMain::GetUsbTempFolder());
    QStringList files;
    for (int n = 0; n < count; ++n) {
      QFile file(TfmMain::GetUsbTempFolder() + QString("copy%1.txt").arg(n));
      EXPECT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("clear text");
      files << file.fileName();
    }
    return files;
  }
};

TEST_F(LeftoverCopiesTest, NoneAsksNothing) {
  TfmMain main;
  // The first call meets no folder made by the test and the second an empty one; neither may lead
  // to a question.
  main.ShredLeftoverTempFiles();
  MakeLeftovers(0);
  main.ShredLeftoverTempFiles();
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(LeftoverCopiesTest, ThreeAreNamedNoKeepsThemYesShredsAndDeletesThem) {
  const QStringList files = MakeLeftovers(3);
  TfmMain main;
  // The answers are used in this order, one for each call. The No leaves all three files, so the
  // second call finds them again and asks again.
  answerer.Answer({DialogButton::No, DialogButton::Yes});
  main.ShredLeftoverTempFiles();
  ASSERT_EQ(answerer.AskedTexts(), QStringList{"There are 3 clear File(s) in the temporary folder.\nDo you want "
                                               "to securely shred them?"});
  EXPECT_EQ(answerer.Asked()[0].buttons, DialogButton::Yes | DialogButton::No);
  for (const QString& file : files) EXPECT_TRUE(QFileInfo::exists(file));
  main.ShredLeftoverTempFiles();
  for (const QString& file : files) EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
  // Proves that the second call really asked and did not shred without a Yes.
  answerer.ExpectScriptUsed();
}

class DeviceOfRunTest : public MainWindowTest {};

// The checks run while the first-run language dialog is open, as the process runs on there.
TEST_F(DeviceOfRunTest, RemovingTheRunsDeviceEndsTheProcessWithCodeOneAnotherDeviceDoesNot) {
  folder.WriteDescription("other", Description("KLVOTHER" + std::to_string(::getpid()), data.path() + "/other"));
  std::optional<int> exitCode;
  bool afterOther = false;
  TfmMain main;
  // The replacement records the code and returns, as ending the process for real would take the
  // test program with it.
  main.EndProcess = [&](int code) { exitCode = code; };
  ModalScript dialogs;
  dialogs.On("TfmUSBWait", plugIn);
  dialogs.On("TfmSetLang", [&](QDialog& dialog) {
    EXPECT_NE(main.Device, nullptr);
    folder.Send("connect other");
    // The other stick goes after 500 ms and the check follows at 1500 ms, which leaves a full
    // second for a wrong reaction to show. Only then is the run's own stick removed.
    QTimer::singleShot(500, &dialog, [&] { folder.Send("disconnect other"); });
    QTimer::singleShot(1500, &dialog, [&] {
      afterOther = !exitCode.has_value();
      folder.Send("disconnect stick");
    });
    // Since the replaced EndProcess returns, nothing else would close the language dialog. The
    // poll rejects it within about 50 ms of the exit code, and the start-up can end.
    auto* poll = new QTimer(&dialog);
    QObject::connect(poll, &QTimer::timeout, &dialog, [&] {
      if (exitCode.has_value()) dialog.reject();
    });
    poll->start(50);
    QTimer::singleShot(15000, &dialog, &QDialog::reject);  // guard
  });
  RunUntilClosed(main);
  EXPECT_TRUE(afterOther) << "another stick went away";
  EXPECT_EQ(exitCode, 1);
}

TEST_F(DeviceOfRunTest, AFailingDeviceQueryShowsItsFixedEnglishText) {
  // The failure is set up before the stick is connected, so that the first query already meets it.
  folder.Send("fail dapiQueryDeviceInformation 0x80040210");
  answerer.Answer({DialogButton::OK});
  ModalScript dialogs;  // cancels the wait, as the failing device never joins the list
  TfmMain main;
  folder.Send("connect stick");
  main.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !answerer.Asked().empty(); }, 20000));
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"General communications error."});
  // The box comes while the device wait is still part of the start-up, so the closing of the
  // window needs a wait of its own.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 10000));
}

TEST_F(MainWindowTest, QuitRequestsCloseOrEndAtOnce) {
  TfmMain main;
  std::optional<int> exitCode;
  main.EndProcess = [&](int code) { exitCode = code; };
  main.StartsUpOnShow = false;
  main.show();
  // The gentle request closes the window and sets QuitPending but must leave EndProcess alone; no
  // session is open, so nothing has to be unmounted.
  main.RequestQuit(false);
  EXPECT_TRUE(main.QuitPending);
  EXPECT_FALSE(main.isVisible());
  EXPECT_FALSE(exitCode.has_value());
  // The urgent request must still reach EndProcess with 1 although a quit is already pending and
  // the window is closed.
  main.RequestQuit(true);
  EXPECT_EQ(exitCode, 1);
}

// The program itself, as a child: a second copy of the user ends at once and silently.
TEST(KelvaneProgram, ASecondCopyEndsSilentlyWithCodeZero) {
  QTemporaryDir runtime;
  // A runtime folder of its own keeps a copy that the user has running out of the test. It is set
  // before the lock is taken and before the environment is copied for the child, so both look in
  // the same place.
  qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
  const Platform::InstanceLock first = Platform::TakeApplicationLock();
  ASSERT_EQ(first.outcome, Platform::LockOutcome::Acquired) << first.error;
  QProcess second;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QT_QPA_PLATFORM", "offscreen");
  // A child that got past the lock would stop at the launcher box and miss the 30 seconds, so a
  // lock that does not hold cannot pass for a quiet end.
  environment.remove("U3_DAPI_CONNECT_STRING");
  second.setProcessEnvironment(environment);
  second.start(KELVANE_PROGRAM, {});
  ASSERT_TRUE(second.waitForFinished(30000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(second.readAllStandardError(), "");
}

}  // namespace
