// The about box and the web commands: the version with its build stamp, the serial of the
// simulated device, and the addresses handed to the desktop's opener (a fake one here).
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "admin/about_box.h"
#include "admin/admin_commands.h"
#include "admin/web_addresses.h"
#include "fileman/support/fake_opener.h"
#include "platform/support/u3_device_folder.h"
#include "ui/core/translation.h"
#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"

namespace {

using FileManTesting::TFakeOpener;

class AboutTest : public WindowTest {};

// The serial number a simulated device gives through the device API, read as the device host reads it.
QString SerialOfSimulatedDevice(const std::string& serial) {
  U3DeviceFolder folder;
  folder.WriteDescription("stick", U3DeviceFolder::SampleDescription(serial));
  RecordingSession session(folder.Path());
  folder.Send("connect stick");
  const std::optional<RecordedEvent> connected = session.NextEvent();
  EXPECT_TRUE(connected.has_value());
  if (!connected) return {};
  unsigned char record[U3::kDeviceInfoSize] = {};
  EXPECT_EQ(dapiQueryDeviceInformation(connected->device, record), U3::S_OK);
  QString text;
  for (unsigned offset = U3::kDeviceInfoSerial; offset + 1 < U3::kDeviceInfoString2; offset += 2) {
    const char16_t unit = static_cast<char16_t>(record[offset] | record[offset + 1] << 8);
    if (unit == u'\0') break;
    text += QChar(unit);
  }
  return text;
}

TEST_F(AboutTest, ShowsVersionBuildStampAndTheDeviceSerial) {
  WhenModalShown<TfmAbout>([](TfmAbout& about) {
    EXPECT_EQ(about.lbVersion->text(), QStringLiteral("Version 1.0.0.0 (") + BuildDate() + u' ' + BuildTime() + u')');
    EXPECT_EQ(about.lbSerial->text(), QStringLiteral("0000060123456789"));
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tarvix™ Kelvane"));
    // OK is the default button: Return closes the box.
    QTest::keyClick(&about, Qt::Key_Return);
  });
  ShowAboutCommand(nullptr, SerialOfSimulatedDevice("0000060123456789"));
}

TEST_F(AboutTest, UpdateCheckOpensTheUpdatePageInTheUserLanguage) {
  TFakeOpener opener;
  Translation::UseLanguage(QStringLiteral("de"));
  CheckForUpdatesCommand();
  EXPECT_EQ(opener.OpenedArguments(1),
            QStringList({QStringLiteral("https://www.tarvix.example/de/updates/?product_id=11&version=1.0.0.0")}));
}

TEST_F(AboutTest, LinksOpenHomePageMailAndSupport) {
  TFakeOpener opener;
  OpenWebsiteCommand();
  EXPECT_EQ(opener.OpenedArguments(1).value(0), QStringLiteral("https://www.tarvix.example/"));
  TfmAbout about;
  about.show();
  about.lbEmail->linkActivated(about.lbEmail->text());
  EXPECT_EQ(opener.OpenedArguments(2).value(1), QStringLiteral("mailto:support@tarvix.example"));
  about.TntButton1->click();
  EXPECT_EQ(opener.OpenedArguments(3).value(2),
            QStringLiteral("https://www.tarvix.example/en/resources/customer_support/"));
}

TEST_F(AboutTest, AnAddressNothingCanOpenSaysSo) {
  TFakeOpener opener;
  opener.Break();
  answerer.Answer({DialogButton::OK, DialogButton::OK});
  OpenWebsiteCommand();
  TfmAbout about;
  about.lbEmail->linkActivated(QString());
  EXPECT_EQ(answerer.AskedTexts(), QStringList(2, QStringLiteral("Could not open the given URL!")));
}

}  // namespace
