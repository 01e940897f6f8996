// The first run: through the whole start-up of a window, and its refusals (a half safe, a device
// without room) and failures (a container that cannot be made).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSlider>
#include <QTest>
#include <QTimer>

#include "app/ini_section.h"
#include "app/session/safe_size.h"
#include "app/session/session_fixture.h"
#include "keystore/ui/confwiz.h"
#include "platform/support/u3_device_folder.h"
#include "ui/set_lang.h"
#include "ui/support/modal_script.h"

namespace SessionTesting {
namespace {

// The fixture adds nothing to SessionTest, so unlike a test that configures a safe in SetUp, each
// one here starts without a safe and prepares the data folder itself. One test shows the window
// and lets the whole start-up run against a simulated U3 device, while the others enter at
// ConfigureDevice() or ConfigureSafe(). Results are read from the boxes that were asked, the error
// thrown and the files left on disk.
class FirstRunTest : public SessionTest {};

TEST_F(FirstRunTest, TheWholeStartUpWritesAKeyFileAFullSizeContainerAndThePreferences) {
  U3DeviceFolder folder;
  // The process id in the serial keeps test runs that go on at the same time from describing the
  // same device. The domain points at the fixture's documents folder.
  folder.WriteDescription("stick", "serial = KLVFIRSTRUN" + std::to_string(::getpid()) +
                                       "\nstring2 = Kelvane\nstring3 = Test\nstring4 = 1.0\nvalue = 0\n"
                                       "capabilities = 0 1 2\ndomain = 0x200 1073741824 " +
                                       documents.toStdString() + "\nprivate-area = available\n");
  folder.HoldFifoOpen();
  // Set before the window is shown, because the start-up begins with the show, and unset
  // afterwards so that later tests in this process do not inherit it.
  qputenv("U3_DAPI_CONNECT_STRING", QByteArray::fromStdString(folder.Path()));
  // One above the minimum, where the slider starts, so the size check below can tell the chosen
  // size from the default.
  const int sizeMB = MinimumSafeMegabytes() + 1;
  ModalScript dialogs;
  // The connect message goes out only once the window is waiting, which exercises the wait itself.
  // If it has no effect, the timer rejects the dialog after 10 seconds and the test fails instead
  // of hanging; with the dialog as its context, the timer does nothing once the dialog is gone.
  dialogs.On("TfmUSBWait", [&](QDialog& wait) {
    folder.Send("connect stick");
    QTimer::singleShot(10000, &wait, &QDialog::reject);
  });
  dialogs.On("TfmSetLang", [](QDialog& dialog) { dialog.accept(); });
  dialogs.On("TfmConfWiz", [&](QDialog& dialog) {
    auto& wizard = static_cast<TfmConfWiz&>(dialog);
    EXPECT_EQ(wizard.tbSize->minimum(), MinimumSafeMegabytes());
    EXPECT_EQ(wizard.tbSize->value(), MinimumSafeMegabytes());
    FinishFirstRunWizard(wizard, sizeMB);
  });
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  TfmMain main;
  main.show();
  // Runs the event loop until the start-up has hidden the window again. The 30 seconds leave room
  // for the 10 second limit of the wait dialog.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !main.isVisible(); }, 30000));
  qunsetenv("U3_DAPI_CONNECT_STRING");

  EXPECT_EQ(dialogs.Seen, (QStringList{"TfmUSBWait", "TfmSetLang", "TfmConfWiz"}));
  // Must stop the test on a wrong count, because the next lines index both entries.
  ASSERT_EQ(answerer.Asked().size(), 2u);
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith("The application will now format and configure"));
  EXPECT_TRUE(answerer.Asked()[1].text.startsWith("The Tarvix(tm) Kelvane was successfully configured!"));
  EXPECT_EQ(LevelOf(kUser, kAdmin), TAccessLevel::Admin);
  EXPECT_EQ(LevelOf(kUser, kShred), TAccessLevel::Shred);
  // The cast comes before the multiplication: 2048 * 1024 * 1024 is already 2^31 and would
  // overflow an int.
  EXPECT_EQ(QFileInfo(TfmMain::GetContainerFileName()).size(), qint64(sizeMB) * 1024 * 1024);
  const QByteArray head = Contents(TfmMain::GetContainerFileName()).left(4096);
  // Reads a 16-bit little-endian number: bytes 3 and 0 give 3 | 0 << 8 = 3. The shift binds
  // tighter than the |, and the uchar casts keep bytes from 0x80 up from turning negative.
  EXPECT_EQ(uchar(head[96]) | uchar(head[97]) << 8, 3) << "superblock version";
  EXPECT_EQ(head[91], 0) << "left unmounted";
  EXPECT_EQ(ReadIniSection(TfmMain::GetIniFileName(), "Preferences"), QStringList{"language=en"});

  auto admin = LogIn(kUser, kAdmin);
  ASSERT_TRUE(admin);
  EXPECT_EQ(ListedNames(*admin), (QStringList{"Private", "Public"}));
  CloseWithYes(*admin);
}

TEST_F(FirstRunTest, OnlyOneFileOfASafeIsReplacedOnlyAfterAYes) {
  QDir().mkpath(TfmMain::GetDataFolder());
  QFile lone(TfmMain::GetContainerFileName());
  ASSERT_TRUE(lone.open(QIODevice::WriteOnly));
  // A recognisable filling, so that any write to the file after the No shows up in the comparison.
  lone.write(QByteArray(8192, 'k'));
  lone.close();
  {
    // The inner block destroys this window before ConfigureSafe goes through the first run again.
    TfmMain main;
    answerer.Answer({DialogButton::No});
    main.ConfigureDevice();
    ASSERT_EQ(answerer.Asked().size(), 1u);
    EXPECT_TRUE(answerer.Asked()[0].text.startsWith("Only one of the two files of a safe was found in\n"));
    // With No as the default, a careless Enter keeps the file that is there.
    EXPECT_EQ(answerer.Asked()[0].defaultButton, DialogButton::No);
    EXPECT_EQ(Contents(TfmMain::GetContainerFileName()), QByteArray(8192, 'k'));
    EXPECT_FALSE(QFileInfo::exists(TfmMain::GetKeyFileName()));
  }
  answerer.ForgetAsked();
  answerer.Answer({DialogButton::Yes});
  ConfigureSafe(MinimumSafeMegabytes());
  EXPECT_EQ(LevelOf(kUser, kPublic), TAccessLevel::Public);
  // The lone file had 8192 bytes, so the full size shows that it was replaced and not adopted.
  EXPECT_EQ(QFileInfo(TfmMain::GetContainerFileName()).size(), qint64(MinimumSafeMegabytes()) * 1024 * 1024);
}

TEST_F(FirstRunTest, ADeviceWithTooLittleRoomIsToldSoAndNothingIsWritten) {
  TfmMain main;
  // The first figure is the free space, 5 MiB, which the message reports as 5 MB; the second is
  // the largest file the file system takes, left unlimited so that only the free space can cause
  // the refusal.
  main.DiskRoomOf = [](const QString&) { return TDiskRoom{5 * 1024 * 1024, UINT64_MAX}; };
  answerer.Answer({DialogButton::OK});
  main.ConfigureDevice();
  EXPECT_EQ(answerer.AskedTexts(),
            QStringList{QString("There is not enough free space on the device for a safe.\nA safe needs at least %1 "
                                "MB; 5 MB can be used.")
                            .arg(MinimumSafeMegabytes())});
  EXPECT_FALSE(QFileInfo::exists(TfmMain::GetKeyFileName()));
}

TEST_F(FirstRunTest, AContainerThatCannotBeMadeEndsWithoutSuccessAndLeavesNoHalfSafe) {
  QDir().mkpath(TfmMain::GetDataFolder());
  // A folder where the container file should be: it cannot be created.
  QDir().mkpath(TfmMain::GetContainerFileName());
  TfmMain main;
  // The wizard is completed normally, so the failure comes from creating the container and not
  // from a refusal before it.
  WhenModalShown<TfmConfWiz>([](TfmConfWiz& wizard) { FinishFirstRunWizard(wizard, MinimumSafeMegabytes()); });
  answerer.Answer({DialogButton::Yes, DialogButton::OK});  // the half safe, the warning
  // ConfigureDevice reports this failure by throwing and not through a box, so the text is taken
  // from the exception. ADD_FAILURE catches a run that returns quietly.
  try {
    main.ConfigureDevice();
    ADD_FAILURE() << "no error";
  } catch (const EWideException& e) {
    const QString message = QString::fromStdU16String(e.Message);
    EXPECT_TRUE(message.startsWith("Unable to create the File System!\n" + TfmMain::GetContainerFileName() +
                                   "\nSystem error 21: "))
        << message.toStdString();
  }
  // Both queued answers are used up by the questions before the creation; a third box would be the
  // success message.
  EXPECT_EQ(answerer.Asked().size(), 2u) << "no success message";
  EXPECT_FALSE(QFileInfo::exists(TfmMain::GetKeyFileName()));
}

}  // namespace
}  // namespace SessionTesting
