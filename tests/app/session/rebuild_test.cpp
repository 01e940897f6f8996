// Format and resize of the safe at the Admin level: what they erase and keep, the refusals, the
// destructive path only after a second warning, and the state a failed rebuild leaves.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSlider>

#include "app/explorer/explorer.h"
#include "app/session/resize_plan.h"
#include "app/session/safe_size.h"
#include "app/session/session_fixture.h"
#include "fileman/ui/file_monitor.h"
#include "keystore/ui/confwiz.h"

namespace SessionTesting {
namespace {

// The tests format or resize a safe that is mounted at the Admin level and then check which safe
// is mounted afterwards. SetUp() leaves a file in /Private and a copy of the key file as the
// baseline, against which ExpectOldSafeMounted() and ExpectEmptyMountedSafe() tell an untouched
// safe from a rebuilt one. Free space is simulated by replacing main->DiskRoomOf, and Resize()
// arms the wizard and the answers before it runs the command. TearDown() closes whatever window a
// test leaves open.
constexpr qint64 kMiB = 1024 * 1024;

class RebuildTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ConfigureSafe(MinimumSafeMegabytes());
    main = LogIn(kUser, kAdmin);
    ASSERT_TRUE(main);
    PutFile(*main, u"/Private/kept.txt");
    keyFile = Contents(TfmMain::GetKeyFileName());
  }
  // A visible window asks before it closes, so a Yes is queued for it; a window that is missing or
  // already closed needs none. The window is destroyed before the base class cleans up, since it
  // works on the files there.
  void TearDown() override {
    if (main && main->isVisible()) {
      answerer.Answer({DialogButton::Yes});
      main->close();
    }
    main.reset();
    SessionTest::TearDown();
  }

  // Resizes to sizeMB through the wizard's size page, with the given answers to the boxes.
  void Resize(int sizeMB, std::initializer_list<DialogButton> answers) {
    WhenModalShown<TfmConfWiz>([sizeMB](TfmConfWiz& wizard) {
      wizard.tbSize->setValue(sizeMB);
      wizard.accept();
    });
    answerer.Answer(answers);
    main->acResizeExecute();
  }

  // The root must hold just the two level folders and /Private must have lost kept.txt. It ends in
  // the root again, so a test can go on from there, and the key file must equal the copy from
  // SetUp byte for byte.
  void ExpectEmptyMountedSafe() {
    EXPECT_TRUE(main->FileMan->Mounted);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(ListedNames(*main), (QStringList{"Private", "Public"}));
    main->FileMan->ChangeDir("/Private");
    EXPECT_EQ(ListedNames(*main), QStringList{});
    main->FileMan->ChangeDir("/");
    EXPECT_EQ(Contents(TfmMain::GetKeyFileName()), keyFile) << "the account stays";
  }

  // Relies on the size from SetUp, so it fits only while no resize has succeeded in the test.
  void ExpectOldSafeMounted() {
    EXPECT_TRUE(main->FileMan->Mounted);
    EXPECT_TRUE(main->FileMan->Filesystem->Exists(u"/Private/kept.txt"));
    EXPECT_EQ(QFileInfo(TfmMain::GetContainerFileName()).size(), qint64(MinimumSafeMegabytes()) * kMiB);
  }

  std::unique_ptr<TfmMain> main;
  QByteArray keyFile;
};

TEST_F(RebuildTest, FormatEmptiesTheSafeAndKeepsTheAccountAndTheSize) {
  // History and clipboard are seeded with paths of the old safe, which would point at nothing
  // after the format; both must be empty at the end.
  main->Explorer->BackHistory.Push("/Private");
  main->Explorer->PathClipboard << "/Private/kept.txt";
  // The refusal comes first, to show that No leaves the file in place before the same command
  // erases it.
  answerer.Answer({DialogButton::No});
  main->miFormatClick();
  ExpectOldSafeMounted();
  int mounted = 0;
  int unmounted = 0;
  const auto explorerMounted = main->OnMounted;
  const auto explorerUnmounted = main->OnUnmounted;
  // The handlers are wrapped and not replaced, so the explorer still detaches and attaches while
  // the calls are counted.
  main->OnMounted = [&] { ++mounted; explorerMounted(); };
  main->OnUnmounted = [&] { ++unmounted; explorerUnmounted(); };
  answerer.Answer({DialogButton::Yes});
  main->miFormatClick();
  EXPECT_EQ(unmounted, 1) << "the explorer lets go of the old safe";
  EXPECT_EQ(mounted, 1) << "and takes the new one";
  // The counters go with this scope.
  main->OnMounted = explorerMounted;
  main->OnUnmounted = explorerUnmounted;
  // Entry 0 is the question from the refused round, as the list was not cleared in between.
  EXPECT_EQ(answerer.Asked()[0].text,
            "All the data will be irrecoverably lost.\nAre you sure you want to Format the File System?");
  ExpectEmptyMountedSafe();
  EXPECT_TRUE(main->Explorer->BackHistory.IsEmpty());
  EXPECT_TRUE(main->Explorer->PathClipboard.isEmpty());
  EXPECT_EQ(QFileInfo(TfmMain::GetContainerFileName()).size(), qint64(MinimumSafeMegabytes()) * kMiB);
}

// Each command has its own wording for the refusal and shows a single box, so two OKs are enough
// and no question about erasing is reached. The monitor comes up to show which copy is in the way.
TEST_F(RebuildTest, FormatAndResizeRefuseWhileACopyIsEditedOutside) {
  TfmFileMon monitor;
  main->FileMonitor = &monitor;
  monitor.Items.push_back(TMonitoredItem{"/tmp/copy.txt", "copy.txt", "/", TMonitoredState::Editing});
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  main->miFormatClick();
  main->acResizeExecute();
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith("Some Files are still kept open by external applications."));
  EXPECT_TRUE(answerer.Asked()[1].text.startsWith("Some files are still open in external applications."));
  EXPECT_TRUE(monitor.isVisible());
  ExpectOldSafeMounted();
  monitor.Items.clear();
}

// A successful resize needs one confirmation only, as there is room for both containers. The new
// file is built under ResizedContainerPath and takes the old name at the end, so the folder must
// hold exactly the container and the key file.
TEST_F(RebuildTest, ResizeMakesTheNewContainerBesideTheOldOneAndLeavesNothingElse) {
  const int sizeMB = MinimumSafeMegabytes() + 3;
  Resize(sizeMB, {DialogButton::Yes});
  EXPECT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(QFileInfo(TfmMain::GetContainerFileName()).size(), qint64(sizeMB) * kMiB);
  EXPECT_FALSE(QFileInfo::exists(ResizedContainerPath(TfmMain::GetContainerFileName())));
  ExpectEmptyMountedSafe();
  EXPECT_EQ(QDir(TfmMain::GetDataFolder()).entryList(QDir::Files, QDir::Name), (QStringList{"safe.efs", "safe.tvk"}));
}

TEST_F(RebuildTest, CancelInTheSizePageChangesNothing) {
  WhenModalShown<TfmConfWiz>([](TfmConfWiz& wizard) {
    // The slider starts at the present size, which here is also the minimum.
    EXPECT_EQ(wizard.tbSize->value(), MinimumSafeMegabytes());
    EXPECT_EQ(wizard.tbSize->minimum(), MinimumSafeMegabytes());
    wizard.reject();
  });
  answerer.Answer({DialogButton::Yes});
  main->acResizeExecute();
  ExpectOldSafeMounted();
}

TEST_F(RebuildTest, TheSizePageOffersOnlySizesTheDeviceCanHold) {
  // 3 MiB free beside the container, and a file system that takes files up to 64 MiB.
  main->DiskRoomOf = [](const QString&) { return TDiskRoom{3 * kMiB, 64 * kMiB}; };
  WhenModalShown<TfmConfWiz>([](TfmConfWiz& wizard) {
    // The room of the present container counts as available, so the limit is its size plus the 3
    // MiB free, well under the 64 MiB a file may have.
    EXPECT_EQ(wizard.tbSize->maximum(), MinimumSafeMegabytes() + 3);
    wizard.reject();
  });
  answerer.Answer({DialogButton::Yes});
  main->acResizeExecute();

  // Now the free space would allow the minimum plus 100, so the 64 MiB limit for a single file
  // decides.
  main->DiskRoomOf = [](const QString&) { return TDiskRoom{100 * kMiB, 64 * kMiB}; };
  WhenModalShown<TfmConfWiz>([](TfmConfWiz& wizard) {
    EXPECT_EQ(wizard.tbSize->maximum(), 64);
    wizard.reject();
  });
  answerer.Answer({DialogButton::Yes});
  main->acResizeExecute();
  ExpectOldSafeMounted();
}

TEST_F(RebuildTest, ASizeThatCannotFitLeavesTheOldSafeIntactAndOpenable) {
  // The room shrank after the size page was filled: the plan checks again before it erases.
  int queries = 0;
  main->DiskRoomOf = [&](const QString&) {
    // The first query fills the size page and allows the minimum plus 10; the later ones report no
    // free space and files up to 2 MiB, which that size cannot meet.
    return ++queries == 1 ? TDiskRoom{100 * kMiB, UINT64_MAX} : TDiskRoom{0, 2 * kMiB};
  };
  const int sizeMB = MinimumSafeMegabytes() + 10;
  Resize(sizeMB, {DialogButton::Yes, DialogButton::OK});
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_TRUE(
      answerer.Asked()[1].text.startsWith(QString("The safe cannot be given %1 MB on this device.").arg(sizeMB)))
      << answerer.Asked()[1].text.toStdString();
  ExpectOldSafeMounted();
  answerer.Answer({DialogButton::Yes});
  // Closing and logging in again proves that the safe on disk is whole, not just the one still
  // mounted.
  main->close();
  main = LogIn(kUser, kAdmin);
  ASSERT_TRUE(main);
  EXPECT_TRUE(main->FileMan->Filesystem->Exists(u"/Private/kept.txt"));
}

TEST_F(RebuildTest, WithoutRoomForBothTheOldSafeGoesOnlyAfterASecondWarning) {
  // With 2 MiB free, a container of the minimum plus 1 has no room beside the old one, but fits
  // once the old one is gone, since that gives the minimum plus 2.
  main->DiskRoomOf = [](const QString&) { return TDiskRoom{2 * kMiB, UINT64_MAX}; };
  const int sizeMB = MinimumSafeMegabytes() + 1;
  // Yes accepts the resize and No the loss of the old safe before the new one exists. The default
  // of that second question is No as well.
  Resize(sizeMB, {DialogButton::Yes, DialogButton::No});
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_TRUE(answerer.Asked()[1].text.startsWith("There is not enough free space to create the new safe beside"));
  EXPECT_EQ(answerer.Asked()[1].defaultButton, DialogButton::No);
  ExpectOldSafeMounted();

  // The same request with two Yes answers, which also shows that the refused round left the safe
  // usable.
  Resize(sizeMB, {DialogButton::Yes, DialogButton::Yes});
  EXPECT_EQ(QFileInfo(TfmMain::GetContainerFileName()).size(), qint64(sizeMB) * kMiB);
  ExpectEmptyMountedSafe();
}

TEST_F(RebuildTest, AFailedRebuildLeavesTheWindowUnmountedAndTheCommandsOffered) {
  // The container's name is taken by a folder while the old file is still open: the rebuild
  // cannot open it again.
  const QString path = TfmMain::GetContainerFileName();
  // Renaming does not disturb the file the window already has open; the trouble starts when the
  // rebuild looks for the container under its name.
  ASSERT_TRUE(QFile::rename(path, path + ".away"));
  ASSERT_TRUE(QDir().mkpath(path));
  bool explorerAttached = false;
  // Replaces the explorer's handler, so the flag shows whether a mount was announced after the
  // failed rebuild.
  main->OnMounted = [&] { explorerAttached = true; };
  answerer.Answer({DialogButton::Yes, DialogButton::OK});
  main->miFormatClick();
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_FALSE(explorerAttached);
  // The handler captures a local by reference and is dropped once it has been checked. The second
  // Format below runs without one.
  main->OnMounted = nullptr;
  // The manager's flag, the file system and the file list must all agree that nothing is mounted,
  // or the window would go on showing files of a safe it no longer has.
  EXPECT_FALSE(main->FileMan->Mounted);
  EXPECT_FALSE(main->FileMan->Filesystem->IsMounted());
  EXPECT_TRUE(main->FileMan->Items.empty());
  EXPECT_TRUE(main->isEnabled());
  // The commands must stay usable without a mounted safe, because Format is the way out of this
  // state.
  for (QAction* command : {main->miFormat, main->acResize}) {
    EXPECT_TRUE(command->isVisible() && command->isEnabled()) << command->objectName().toStdString();
  }
  // The list of top-level widgets includes hidden ones, so a step window that still exists is fine
  // as long as it is not visible.
  for (QWidget* window : QApplication::topLevelWidgets()) {
    EXPECT_FALSE(window->objectName() == "StepWindow" && window->isVisible()) << "the step window is closed";
  }

  // Once the name is free again, Format builds an empty safe.
  ASSERT_TRUE(QDir().rmdir(path));
  // Works only after the folder is gone. rmdir removes just an empty folder, so its success also
  // shows that the failed rebuild put nothing inside.
  ASSERT_TRUE(QFile::rename(path + ".away", path));
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::Yes});
  main->miFormatClick();
  // This includes the key file, which must have come through both the failure and the second
  // Format unchanged.
  ExpectEmptyMountedSafe();
}

}  // namespace
}  // namespace SessionTesting
