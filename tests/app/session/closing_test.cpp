// The end of a session: the close question and its refusals, quit requests now and at once, and
// quit requests that arrive while a dialog is modal or a file operation runs.
#include <QSlider>
#include <QTest>
#include <QTimer>
#include <optional>

#include "app/session/safe_size.h"
#include "app/session/session_fixture.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/progress_dlg.h"
#include "keystore/ui/confwiz.h"

namespace SessionTesting {
namespace {

// Runs whole sessions over a safe of the minimum size and checks how each kind of end leaves the
// window, the mounted file system and the mounted flag on disk. SetUp makes the safe, LogIn
// returns a window with the safe mounted, and the test then closes it or requests a quit. An
// orderly end writes the flag as 0. A quit at once leaves it at 1, which makes the next log-in
// recover the file system.
class ClosingTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ConfigureSafe(MinimumSafeMegabytes());
  }
};

TEST_F(ClosingTest, NoKeepsTheSessionYesUnmountsIt) {
  auto main = LogIn(kUser, kAdmin);
  ASSERT_TRUE(main);
  answerer.Answer({DialogButton::No});
  main->close();
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->FileMan->Mounted);
  ASSERT_EQ(answerer.AskedTexts(),
            QStringList{"Are you sure you wish to exit and terminate this session of Tarvix(tm) Kelvane?"});
  CloseWithYes(*main);
  EXPECT_EQ(MountedFlagOnDisk(), 0);
}

TEST_F(ClosingTest, AViewerThatKeepsItsChangesIsAskedFirstAndCanRefuse) {
  auto main = LogIn(kUser, kPrivate);
  ASSERT_TRUE(main);
  int asked = 0;
  bool allow = false;
  main->CanCloseViewers = [&] {
    ++asked;
    // Checked inside the hook, because only there does an empty list prove the order; after the
    // close it would show no more than that a refusal asks nothing further.
    EXPECT_TRUE(answerer.Asked().empty()) << "the viewer's question comes first";
    return allow;
  };
  main->close();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(answerer.Asked().empty());
  allow = true;
  CloseWithYes(*main);
  EXPECT_EQ(asked, 2);
}

TEST_F(ClosingTest, ACopyEditedOutsideRefusesTheClose) {
  auto main = LogIn(kUser, kPublic);
  ASSERT_TRUE(main);
  TfmFileMon monitor;
  main->FileMonitor = &monitor;
  // The entry alone blocks the close through its Editing state; no such file is made on disk.
  monitor.Items.push_back(TMonitoredItem{"/tmp/copy.txt", "copy.txt", "/", TMonitoredState::Editing});
  // Yes goes to the exit question and OK to the notice that then refuses the close.
  answerer.Answer({DialogButton::Yes, DialogButton::OK});
  main->close();
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->FileMan->Mounted);
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_TRUE(answerer.Asked()[1].text.startsWith("Some Files are still kept open with external applications."));
  EXPECT_TRUE(monitor.isVisible());
  // With the entry still listed, the final close would be refused in the same way.
  monitor.Items.clear();
  CloseWithYes(*main);
}

TEST_F(ClosingTest, QuitAtOnceLeavesTheSafeMarkedMountedAndTheNextLogInReplaysIt) {
  {
    auto main = LogIn(kUser, kAdmin);
    ASSERT_TRUE(main);
    std::optional<int> exitCode;
    main->EndProcess = [&](int code) { exitCode = code; };
    PutFile(*main, u"/before the end.txt");
    main->RequestQuit(true);
    EXPECT_EQ(exitCode, 1);
    EXPECT_EQ(MountedFlagOnDisk(), 1);
    // The process would end here: the engine stops without writing anything more.
    main->FileMan->Mounted = false;
    // Mounted is already false here, so destroying the window at the end of the block has no
    // session to unmount. The flag must still be 1 after the block, or the next log-in would have
    // nothing to recover.
    main->FileMan->LogStream.reset();
    main->FileMan->Filesystem = std::make_unique<EFS::TEFilesystem>();
    main->Container.Close();
  }
  EXPECT_EQ(MountedFlagOnDisk(), 1);
  // Answers the recovery notice, which appears during LogIn itself and so must be scripted before
  // it.
  answerer.Answer({DialogButton::OK});
  auto main = LogIn(kUser, kAdmin);
  ASSERT_TRUE(main) << LastError.toStdString();
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList{"The file system has been recovered from the last crash.\nSome data might not have been "
                        "recovered.\nPlease check your Files and Folders carefully."});
  answerer.ForgetAsked();
  EXPECT_TRUE(main->FileMan->Filesystem->Exists(u"/Public"));
  CloseWithYes(*main);
  EXPECT_EQ(MountedFlagOnDisk(), 0);
}

TEST_F(ClosingTest, AQuitDuringAModalDialogCancelsItAndClosesOnlyOnceTheCommandHasReturned) {
  auto main = LogIn(kUser, kAdmin);
  ASSERT_TRUE(main);
  bool stillMountedWhenRejected = false;
  bool rejectedByTheQuit = false;
  ExpectedModal cancelledByTheQuit;
  // Set up before acResizeExecute, because that call does not return while the wizard is open.
  WhenModalShown<TfmConfWiz>([&](TfmConfWiz& wizard) {
    QObject::connect(&wizard, &QDialog::rejected, [&] {
      rejectedByTheQuit = true;
      // Recorded at the moment of the rejection, when acResizeExecute is still on the call stack
      // and may still use the safe.
      stillMountedWhenRejected = main->FileMan->Mounted && main->isVisible();
    });
    main->RequestQuit(false);
    QTimer::singleShot(5000, &wizard, &QDialog::reject);  // guard
  });
  answerer.Answer({DialogButton::Yes});  // the resize warning
  main->acResizeExecute();
  EXPECT_TRUE(rejectedByTheQuit);
  EXPECT_TRUE(stillMountedWhenRejected) << "the safe stays while the dialog's command runs";
  EXPECT_TRUE(main->FileMan->Mounted) << "and until the command has returned";
  // The close needs the event loop, which runs again only after the command has returned.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 5000));
  EXPECT_FALSE(main->FileMan->Mounted);
  EXPECT_EQ(MountedFlagOnDisk(), 0);
  EXPECT_EQ(answerer.Asked().size(), 1u) << "a quit asks nothing";
}

TEST_F(ClosingTest, AQuitDuringACopyCancelsItAndClosesAfterItsEnd) {
  auto main = LogIn(kUser, kAdmin);
  ASSERT_TRUE(main);
  TfmProgressDlg progress;
  main->ProgressDlg = &progress;
  QStringList files;
  for (int n = 0; n < 5; ++n) {
    const QString name = QString("/file%1.txt").arg(n);
    PutFile(*main, name.toStdU16String());
    files << name;
  }
  main->FileMan->ChangeDir("/Private");
  bool disabledDuringCopy = false;
  // CopyItems blocks, so the quit is queued first and fires when the copy lets events through.
  QTimer::singleShot(0, main.get(), [&] {
    disabledDuringCopy = !main->isEnabled() && progress.isVisible();
    main->RequestQuit(false);
  });
  main->FileMan->CopyItems(files, "/Private");
  EXPECT_TRUE(disabledDuringCopy);
  EXPECT_TRUE(progress.Cancelled);
  EXPECT_FALSE(progress.isVisible());
  EXPECT_TRUE(main->FileMan->Mounted) << "the copy's own code is still running when its end is reported";
  // file4.txt is the last of the five, so its absence shows that the copy ended early, however
  // many files came before it.
  const size_t copied = main->FileMan->Filesystem->Exists(u"/Private/file4.txt") ? 5 : 0;
  EXPECT_EQ(copied, 0u) << "the copy stopped";
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main->isVisible(); }, 5000));
  EXPECT_FALSE(main->FileMan->Mounted);
  EXPECT_EQ(MountedFlagOnDisk(), 0);
  EXPECT_TRUE(answerer.Asked().empty());
}

}  // namespace
}  // namespace SessionTesting
