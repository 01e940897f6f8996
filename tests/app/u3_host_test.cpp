// The U3 device host over the simulated device API: devices come and go through the control
// FIFO, their events reach the host on the user-interface thread, and failures of the API
// become the fixed English texts in the handler's box.
#include "app/device/u3_host.h"

#include <QBuffer>
#include <QTest>
#include <thread>
#include <vector>

#include "app/device/device_of_run.h"
#include "app/device/usb_errors.h"
#include "platform/support/u3_device_folder.h"
#include "platform/u3/simulator_format.h"
#include "ui/support/window_test.h"

namespace {

// One event as a handler received it. The thread is recorded because the device API may call back
// on a thread of its own, while handlers must run on the user-interface thread.
struct Call {
  const char* event;
  TUSBHost* sender;
  TUSBDevice* device;
  std::thread::id thread;
};

class U3HostTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    folder.WriteDescription("stick", U3DeviceFolder::SampleDescription());
    // Builds one handler for each event name. The inner function keeps only the pointer to the
    // name, which is enough because the names are string literals.
    auto record = [this](const char* event) {
      return [this, event](TUSBHost* sender, TUSBDevice* device) {
        calls.push_back({event, sender, device, std::this_thread::get_id()});
      };
    };
    host.OnDeviceConnected = record("connected");
    host.OnDeviceDisconnected = record("disconnected");
    host.OnDeviceUpdate = record("update");
  }

  // Kept out of SetUp so that a test can write more descriptions or inject a failure before the
  // host starts.
  void Listen() { host.Listen(QString::fromStdString(folder.Path())); }

  // Sends the command and waits until the host has handled one more event.
  void SendAndWait(const std::string& command) {
    // The count is taken before the command is sent, so that the wait ends on a new event and not
    // on one already recorded. Events are handled while qWaitFor runs the event loop; after 5
    // seconds the failure is reported with the command and the test goes on.
    const std::size_t before = calls.size();
    folder.Send(command);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls.size() > before; }, 5000)) << command;
  }

  // Sends the command and waits until the host lists the count of devices.
  void SendAndWaitForCount(const std::string& command, int count) {
    folder.Send(command);
    EXPECT_TRUE(QTest::qWaitFor([&] { return host.GetCount() == count; }, 5000)) << command;
  }

  U3DeviceFolder folder;
  TU3Host host;
  std::vector<Call> calls;
};

TEST_F(U3HostTest, AConnectedDeviceIsListedWithItsInformationCapabilitiesAndDomains) {
  Listen();
  ASSERT_TRUE(host.GetListening());
  SendAndWait("connect stick");
  ASSERT_EQ(host.GetCount(), 1);
  auto* device = dynamic_cast<TU3Device*>(host.GetDevice(0));
  ASSERT_NE(device, nullptr);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_STREQ(calls[0].event, "connected");
  EXPECT_EQ(calls[0].sender, &host);
  EXPECT_EQ(calls[0].device, device);
  // The handler ran on the thread of the test, which is the user-interface thread.
  EXPECT_EQ(calls[0].thread, std::this_thread::get_id());

  EXPECT_TRUE(device->IsConnected());
  EXPECT_EQ(device->GetSerialNumber(), "0123ABCD");
  EXPECT_EQ(device->GetInfoString1(), "Vendor");
  EXPECT_EQ(device->GetInfoString2(), "Kelvane Stick");
  EXPECT_EQ(device->GetInfoString3(), "3.21");
  EXPECT_EQ(device->GetInfoValue(), 0x0102030405060708ull);
  // Bits 0 and 3 are set, so the separate capabilities of the description are joined into one mask
  // of 9.
  EXPECT_EQ(device->GetCapabilities(), 0b1001);

  const TUSBDomain launchpad = device->GetDomainFlag100();
  EXPECT_EQ(launchpad.Name, "Launchpad");
  EXPECT_EQ(launchpad.Size, 16777216u);
  EXPECT_EQ(launchpad.Flag, 1);
  EXPECT_EQ(launchpad.Available, 1);
  const TUSBDomain data = device->GetDomainFlag200();
  EXPECT_EQ(data.Name, "/media/stick/Documents");
  EXPECT_EQ(data.Flag, 1) << "bit 0 of the flags 0x201";
  const TUSBDomain privateArea = device->GetPrivateDomain();
  EXPECT_EQ(privateArea.Name, "Private");
  EXPECT_EQ(privateArea.Flag, 0);
  EXPECT_EQ(privateArea.Available, 1);
  EXPECT_EQ(device->GetPrivateAreaInfo(), 268435456u);
}

TEST_F(U3HostTest, UpdateQueriesAgainAndDisconnectTakesTheDeviceOffTheList) {
  Listen();
  SendAndWait("connect stick");
  TUSBDevice* device = host.GetDevice(0);
  // The new text replaces the whole description. What it no longer mentions, such as the
  // capabilities, must be gone after the update and not be left over from the first query.
  folder.WriteDescription("stick",
                          "serial = 0123ABCD\nstring2 = Renamed\ndomain = 0x40000100 5 Gone\n"
                          "domain = 0x40000400 9 Locked\n");
  SendAndWait("update stick");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_STREQ(calls[1].event, "update");
  // The update refreshes the existing object, so pointers that callers hold stay valid and show
  // the new values.
  EXPECT_EQ(calls[1].device, device);
  // The description's string2 is what GetInfoString1 returns.
  EXPECT_EQ(device->GetInfoString1(), "Renamed");
  EXPECT_EQ(device->GetCapabilities(), 0);
  EXPECT_EQ(device->GetDomainFlag100().Name, "Gone");
  // The flags 0x40000100 still contain 0x100, so the domain is found and named, but the added bit
  // 0x40000000 marks it as not available.
  EXPECT_EQ(device->GetDomainFlag100().Available, 0);
  EXPECT_EQ(device->GetPrivateDomain().Available, 0) << "an unavailable private area is not asked";

  SendAndWait("disconnect stick");
  EXPECT_EQ(host.GetCount(), 0);
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_STREQ(calls[2].event, "disconnected");
  EXPECT_EQ(calls[2].device, device);
  EXPECT_FALSE(device->IsConnected()) << "the device object lives on after removal";
  EXPECT_EQ(device->GetSerialNumber(), "0123ABCD");
}

TEST_F(U3HostTest, UnknownHandlesAndOtherEventsChangeNothing) {
  Listen();
  SendAndWait("connect stick");
  // Dispatch is called directly with a handle that was never connected. A disconnection is still
  // reported, with a null device, so handlers must be ready for null; the list keeps its one
  // device.
  host.Dispatch(WM_DEVICEDISCONNECTED, 987654, 0);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_STREQ(calls[1].event, "disconnected");
  EXPECT_EQ(calls[1].device, nullptr);
  EXPECT_EQ(host.GetCount(), 1);

  // Unlike a disconnection, an update for an unknown handle is dropped without an event.
  host.Dispatch(WM_DEVICEUPDATE, 987654, 0);
  for (unsigned message = WM_APP + 104; message <= WM_APP + 109; ++message) host.Dispatch(message, 987654, 0);
  // Here the handle is real and only the event codes are ones the host does not act on, so it is
  // the code that must be ignored.
  const auto handle = dynamic_cast<TU3Device*>(host.GetDevice(0))->Handle();
  for (std::uint32_t event : {0u, 4u, 9u, 10u, 1000u}) TU3Host::EventCallback(handle, event, &host);
  // The callback may pass its events on through the queue, so the loop runs for a moment before
  // the count is checked. It stays at 2: the connection and the unknown disconnection.
  QTest::qWait(50);
  EXPECT_EQ(calls.size(), 2u);
  EXPECT_EQ(host.GetCount(), 1);
}

TEST_F(U3HostTest, AFailingQueryShowsItsTextAndTheDeviceIsNotListed) {
  Listen();
  struct Case {
    const char* fault;
    QString shown;
  };
  // Each case fails a different query of the connection. The last code has no text of its own and
  // is shown as a hexadecimal number.
  const Case cases[] = {
      {"fail dapiQueryDomainInformation 0x80040231", "Data not found."},
      {"fail dapiQueryDeviceInformation 0x80070006", "The device handle is not valid."},
      {"fail dapiQueryDeviceCapability 0x80004005", "Device error 0x80004005."},
  };
  for (const Case& c : cases) {
    // The answer is prepared and the fault set before the device is connected, since the box
    // appears while the connection is being handled. The wait then watches for the box, because a
    // device that fails a query causes no event.
    answerer.Answer({DialogButton::OK});
    folder.Send(c.fault);
    folder.Send("connect stick");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !answerer.Asked().empty(); }, 5000)) << c.fault;
    EXPECT_EQ(answerer.AskedTexts(), QStringList{c.shown});
    answerer.ForgetAsked();
    EXPECT_EQ(host.GetCount(), 0);
    EXPECT_TRUE(calls.empty());
    // The simulator still counts the device as plugged in; pull it for the next case.
    folder.Send("disconnect stick");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !calls.empty(); }, 5000));
    // The device never got onto the list, so its disconnection arrives without an object. The
    // calls are cleared because the next case expects them to be empty.
    EXPECT_EQ(calls.back().device, nullptr);
    calls.clear();
  }
}

TEST_F(U3HostTest, AFailingListenRaisesAndLeavesTheHostIdle) {
  ASSERT_TRUE(U3::InjectFailure("dapiRegisterCallback", U3::E_COMM));
  EXPECT_THROW(Listen(), ECommErr);
  EXPECT_FALSE(host.GetListening());
  // A code without an exception type of its own must still raise, as the base type EUSBErr with
  // the code in its text.
  ASSERT_TRUE(U3::InjectFailure("dapiCreateSession", U3::HResult(0x80004005)));
  try {
    Listen();
    ADD_FAILURE() << "an unlisted failure passed as success";
  } catch (const EUSBErr& error) {
    EXPECT_EQ(error.Message, u"Device error 0x80004005.");
  }
  EXPECT_FALSE(host.GetListening());
  EXPECT_THROW(host.Listen(QStringLiteral("/nonexistent/device/folder")), ECommErr);
  // Each injected failure is spent by one attempt, so this call meets none. It succeeds only if
  // the failed attempts gave up the folder.
  Listen();
  EXPECT_TRUE(host.GetListening()) << "a failed registration left no session behind that holds the folder";
}

TEST_F(U3HostTest, StopEmptiesTheListAndDropsWhatWasStillQueued) {
  Listen();
  SendAndWait("connect stick");
  // The event loop does not run between this command and Stop, so the host has had no chance to
  // handle the update.
  folder.Send("update stick");
  host.Stop();
  EXPECT_FALSE(host.GetListening());
  EXPECT_EQ(host.GetCount(), 0);
  QTest::qWait(100);
  // Only the connection was recorded: the late update is dropped, and Stop itself reports no
  // disconnection for the devices it takes off the list.
  EXPECT_EQ(calls.size(), 1u);
  Listen();  // the folder is free again
  EXPECT_TRUE(host.GetListening());
}

TEST_F(U3HostTest, CookiesAndThePrivateAreaGoThroughTheDevice) {
  Listen();
  SendAndWait("connect stick");
  TUSBDevice* device = host.GetDevice(0);
  // The dash and the umlaut show that the text survives the change of encoding in both directions.
  device->WriteTextCookie("Kelvane", "language", QString::fromUtf8("Deutsch – ä"));
  EXPECT_EQ(device->ReadTextCookie("Kelvane", "language"), QString::fromUtf8("Deutsch – ä"));

  QBuffer written;
  written.open(QIODevice::ReadWrite);
  // The length is given because the data begins with a zero byte, where a plain string would end:
  // 3 control bytes, 5 letters and 0xff make 9.
  written.write(QByteArray("\0\1\2bytes\xff", 9));
  device->WriteBinaryCookie("Kelvane", "blob", &written);
  // A null stream is accepted for writing but leaves nothing to read, so the later read of "none"
  // raises EDataErr just as a deleted cookie does.
  device->WriteBinaryCookie("Kelvane", "none", nullptr);
  QBuffer read;
  read.open(QIODevice::ReadWrite);
  device->ReadBinaryCookie("Kelvane", "blob", &read);
  EXPECT_EQ(read.data(), QByteArray("\0\1\2bytes\xff", 9));
  EXPECT_THROW(device->ReadBinaryCookie("Kelvane", "none", &read), EDataErr);
  device->DeleteCookie("Kelvane", "language");
  EXPECT_THROW(device->ReadTextCookie("Kelvane", "language"), EDataErr);

  try {
    device->LoginPrivateArea("wrong");
    ADD_FAILURE() << "a wrong password opened the private area";
  } catch (const EUSBErr& error) {
    EXPECT_EQ(error.Message, u"Device error 0x80070005.");
  }
  EXPECT_NO_THROW(device->LoginPrivateArea("open sesame"));
}

TEST_F(U3HostTest, ADeviceWithoutDomainsHasNoPrivateArea) {
  folder.WriteDescription("bare", "serial = BARE\n");
  Listen();
  SendAndWait("connect bare");
  TUSBDevice* device = host.GetDevice(0);
  // A missing domain comes back as an empty value and not as an exception, so callers have to look
  // at Available or the name.
  for (const TUSBDomain& domain :
       {device->GetDomainFlag100(), device->GetDomainFlag200(), device->GetPrivateDomain()}) {
    EXPECT_TRUE(domain.Name.isEmpty());
    EXPECT_EQ(domain.Size, 0u);
    EXPECT_EQ(domain.Flag, 0);
    EXPECT_EQ(domain.Available, 0);
  }
  try {
    // Without a private area the log-in raises its own exception type, whatever the password is.
    device->LoginPrivateArea("anything");
    ADD_FAILURE() << "no EPrivateErr";
  } catch (const EPrivateErr& error) {
    EXPECT_EQ(error.Message, u"No private area found!");
  }
}

TEST_F(U3HostTest, TheDeviceOfTheRunIsTheOneServingTheDocumentFolder) {
  EXPECT_EQ(ChooseDeviceOfRun(host, "/media/stick/Documents"), nullptr);
  folder.WriteDescription("other", "serial = OTHER\ndomain = 0x200 1 /media/other/Documents\n");
  folder.WriteDescription("plain", "serial = PLAIN\n");
  Listen();
  // This device is connected first on purpose: the fallback to the first device then differs from
  // the match by folder, and the two rules cannot be confused.
  SendAndWait("connect other");
  SendAndWait("connect stick");
  SendAndWait("connect plain");
  ASSERT_EQ(host.GetCount(), 3);
  TUSBDevice* first = host.GetDevice(0);
  TUSBDevice* stick = host.GetDevice(1);
  // A slash at the end of the folder makes no difference to the match.
  EXPECT_EQ(ChooseDeviceOfRun(host, "/media/stick/Documents/"), stick);
  EXPECT_EQ(ChooseDeviceOfRun(host, "/media/stick/Documents"), stick);
  // A folder that no device serves, or an empty one, falls back to the first device; only an empty
  // list gives null, as checked at the start.
  EXPECT_EQ(ChooseDeviceOfRun(host, "/media/nowhere"), first);
  EXPECT_EQ(ChooseDeviceOfRun(host, ""), first);

  // A disconnection concerns the run only for its own device.
  EXPECT_TRUE(IsDeviceOfRun(stick, stick));
  EXPECT_FALSE(IsDeviceOfRun(stick, first));
  // Null on either side is never the device of the run. This matters because the disconnection of
  // an unknown handle arrives with a null device.
  EXPECT_FALSE(IsDeviceOfRun(stick, nullptr));
  EXPECT_FALSE(IsDeviceOfRun(nullptr, stick));
  SendAndWait("disconnect stick");
  // The comparison still works after the removal because the object outlives its place on the
  // list.
  EXPECT_TRUE(IsDeviceOfRun(stick, calls.back().device));
  SendAndWait("connect stick");
  EXPECT_FALSE(IsDeviceOfRun(stick, calls.back().device)) << "the same stick plugged in again has another handle";
}

}  // namespace
