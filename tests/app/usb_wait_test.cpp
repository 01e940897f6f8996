// The device-wait dialog over a real host and simulated devices: it closes by itself once the
// host lists a device, Cancel ends it with Cancel, and its text shows in the user's language.
#include "app/device/usb_wait.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/device/search_animation.h"
#include "app/device/u3_host.h"
#include "platform/support/u3_device_folder.h"
#include "ui/core/translation.h"
#include "ui/support/modal_driver.h"
#include "ui/support/modal_watchdog.h"
#include "ui/support/window_test.h"

namespace {

// Gives each test a simulated device folder, a host listening to it and a dialog that watches that
// host. No device is connected until a test sends "connect stick".
class USBWaitTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder.WriteDescription("stick", U3DeviceFolder::SampleDescription());
    host.Listen(QString::fromStdString(folder.Path()));
    dialog.Host = &host;
  }

  // Shows the dialog modally; a dialog still open after the guard time is cancelled, which
  // fails every test that expects OK.
  int ExecWithGuard() {
    // The dialog is the timer's context object, so a guard still pending when the dialog is
    // destroyed never fires. Tests that finish early therefore need not stop it.
    QTimer::singleShot(5000, &dialog, [this] { dialog.reject(); });
    const ExpectedModal runByTheTest;
    return dialog.exec();
  }

  // Members are destroyed in reverse order: the dialog goes before the host it points to, and the
  // host before the folder it listens to. Keep this order.
  U3DeviceFolder folder;
  TU3Host host;
  TfmUSBWait dialog;
};

TEST_F(USBWaitTest, ADeviceConnectedWhileWaitingClosesTheDialogWithOK) {
  // The timer must run only while the dialog is shown, so it is checked here before exec and again
  // after closing.
  EXPECT_FALSE(dialog.Timer->isActive());
  EXPECT_EQ(dialog.Timer->interval(), 500);
  bool listedWhileShown = false;
  host.OnDeviceConnected = [&](TUSBHost*, TUSBDevice*) { listedWhileShown = dialog.isVisible(); };
  // The command is sent from the dialog's own event loop, 300 ms after the start, so the device
  // cannot be listed before the dialog is up.
  QTimer::singleShot(300, [this] { folder.Send("connect stick"); });
  EXPECT_EQ(ExecWithGuard(), QDialog::Accepted);
  EXPECT_TRUE(listedWhileShown);
  EXPECT_EQ(host.GetCount(), 1);
  EXPECT_FALSE(dialog.Timer->isActive()) << "closing stops the timer";
}

TEST_F(USBWaitTest, ADeviceListedBeforeTheDialogShowsClosesItToo) {
  folder.Send("connect stick");
  // qWaitFor keeps processing events, which lets the host take in the connection. The device is
  // thus already listed when exec starts, and no new connect event comes to close the dialog.
  ASSERT_TRUE(QTest::qWaitFor([this] { return host.GetCount() == 1; }, 5000));
  EXPECT_EQ(ExecWithGuard(), QDialog::Accepted);
}

TEST_F(USBWaitTest, CancelEndsTheWaitWithCancel) {
  // This has to be set up before exec, which does not return until the dialog closes.
  WhenModalShown<TfmUSBWait>([](TfmUSBWait& shown) {
    EXPECT_TRUE(shown.Timer->isActive());
    EXPECT_TRUE(shown.Animate1->IsPlaying());
    QTest::mouseClick(shown.TntButton1, Qt::LeftButton);
  });
  EXPECT_EQ(ExecWithGuard(), QDialog::Rejected);
  EXPECT_FALSE(dialog.Timer->isActive());
}

TEST_F(USBWaitTest, WithoutAHostTheDialogWaitsUntilCancelled) {
  TfmUSBWait alone;
  // With an interval of 500 ms, the click at 1200 ms leaves time for two timer ticks while Host is
  // unset. Those ticks must neither close the dialog nor fail on the absent host.
  QTimer::singleShot(1200, &alone, [&alone] { QTest::mouseClick(alone.TntButton1, Qt::LeftButton); });
  const ExpectedModal runByTheTest;
  EXPECT_EQ(alone.exec(), QDialog::Rejected);
}

TEST_F(USBWaitTest, TheTextBreaksIntoLinesInTheUsersLanguage) {
  EXPECT_EQ(dialog.TntLabel1->text(), "Looking for a USB device\n\nPlease wait...");
  EXPECT_EQ(dialog.TntButton1->text(), "Cancel");
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowMinMaxButtonsHint);

  // A dialog that already exists changes its texts through Retranslate, while one built after the
  // switch has the new language from its constructor. Both ways are checked.
  Translation::UseLanguage("de");
  dialog.Retranslate();
  EXPECT_EQ(dialog.TntLabel1->text(), QString::fromUtf8("Suche nach einem USB-Gerät\n\nBitte warten..."));
  EXPECT_EQ(dialog.TntButton1->text(), "Abbrechen");
  TfmUSBWait fresh;
  EXPECT_EQ(fresh.TntLabel1->text(), QString::fromUtf8("Suche nach einem USB-Gerät\n\nBitte warten..."));
}

}  // namespace
