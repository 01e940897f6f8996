// The simulated U3 device API: descriptions, events through the control FIFO, the records at
// their offsets, cookies, the private area and injected failures.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/support/u3_device_folder.h"
#include "platform/u3/dapi.h"
#include "platform/u3/dapi_records.h"
#include "platform/u3/simulator_format.h"

namespace {

using namespace std::chrono_literals;

TEST(U3Description, SampleParsesIntoEveryField) {
  std::string error;
  const auto device = U3::ParseDeviceDescription(U3DeviceFolder::SampleDescription(), &error);
  ASSERT_TRUE(device) << error;
  EXPECT_EQ(device->serial, u"0123ABCD");
  EXPECT_EQ(device->string2, u"Vendor");
  EXPECT_EQ(device->string3, u"Kelvane Stick");
  EXPECT_EQ(device->string4, u"3.21");
  EXPECT_EQ(device->value, 0x0102030405060708ull);
  // Each listed capability sets the bit of its number: 0 and 3 give 1 + 8, binary 1001.
  EXPECT_EQ(device->capabilities, 0b1001u);
  ASSERT_EQ(device->domains.size(), 3u);
  // The domains keep the order of their lines, so index 1 is the second one. Its flags were
  // written in hex and its size in decimal.
  EXPECT_EQ(device->domains[1].flags, 0x201u);
  EXPECT_EQ(device->domains[1].size, 1073741824u);
  EXPECT_EQ(device->domains[1].name, u"/media/stick/Documents");
  EXPECT_TRUE(device->privateAreaAvailable);
  EXPECT_EQ(device->privatePassword, u"open sesame");
}

TEST(U3Description, BadDescriptionsAreRefusedWithAReason) {
  const std::string longest2 = "string2 = 123456789\n";  // the field holds 9 units
  // The longest value that fits must parse, so that the ten-digit one below fails for its length
  // alone. Passing null for the error is allowed.
  ASSERT_TRUE(U3::ParseDeviceDescription("serial = S\n" + longest2, nullptr));
  // Apart from the cases about the serial itself, each text starts with a good serial, leaving one
  // defect to cause the refusal. The limits follow from the record: string4 has 18 bytes, so eight
  // units and the NUL, and the serial has 534 bytes, so 266 units and the NUL, which makes 267 one
  // too many. 18446744073709551616 is 2 to the power of 64, one above the largest value.
  const std::vector<std::string> bad = {
      "",                                            // no serial number
      "serial = A\nserial = B\n",                    // repeated key
      "serial = A\ncolour = red\n",                  // unknown key
      "serial = A\njust words\n",                    // no '='
      "serial = A\nstring2 = 1234567890\n",          // too long for its field
      "serial = A\nstring4 = 123456789\n",           // too long for its field
      "serial = A\nvalue = 18446744073709551616\n",  // above 64 bits
      "serial = A\nvalue = -1\n",
      "serial = A\nvalue = 0x\n",
      "serial = A\ncapabilities = 0 32\n",  // no such capability
      "serial = A\ncapabilities = 1 1\n",
      "serial = A\ndomain = 0x200 100\n",        // no name
      "serial = A\ndomain = 0x1ffffffff 1 D\n",  // flags above 32 bits
      "serial = A\ndomain = 0x200 big D\n",
      "serial = A\nprivate-area = maybe\n",
      "serial = \xff\xfe\n",  // not UTF-8
      "serial = " + std::string(267, 'x') + "\n",
      "serial = A\n" + std::string(70000, '#') + "\n",
  };
  for (const std::string& text : bad) {
    std::string error;
    EXPECT_FALSE(U3::ParseDeviceDescription(text, &error)) << text.substr(0, 80);
    EXPECT_FALSE(error.empty()) << text.substr(0, 80);
  }
  // Unlike serial, the domain key may repeat, three times in the sample, but seventeen lines must
  // be refused.
  std::string many = "serial = A\n";
  for (int i = 0; i < 17; ++i) many += "domain = 0x100 1 D\n";
  EXPECT_FALSE(U3::ParseDeviceDescription(many, nullptr));
  EXPECT_TRUE(U3::ParseDeviceDescription("serial =\n", nullptr)) << "an empty serial parses; connect refuses it";
}

class U3SimulatorTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.WriteDescription("stick", U3DeviceFolder::SampleDescription()); }

  // Connects the stick and answers its handle.
  U3::DEVICE_HANDLE Connect(RecordingSession& session, const std::string& name = "stick") {
    // The session must be registered, or nobody reads the FIFO and Send fails. Its queue must also
    // be empty, because the next event is taken to be this connect.
    folder.Send("connect " + name);
    const auto event = session.NextEvent();
    EXPECT_TRUE(event);
    EXPECT_EQ(event ? event->number : 0, U3::kEventDeviceConnect);
    // Without an event the answer is 0, so the caller's checks fail instead of an empty optional
    // being read.
    return event ? event->device : 0;
  }

  U3DeviceFolder folder;
};

TEST_F(U3SimulatorTest, EventsOfTheFifoArriveInOrderOnTheLibrarysThread) {
  // Opening a FIFO for writing without blocking fails with ENXIO while no reader has it open.
  EXPECT_EQ(U3::SendControlCommand(folder.Path(), "connect stick"), ENXIO) << "nobody holds the FIFO yet";
  folder.HoldFifoOpen();
  folder.Send("connect stick");  // waits in the FIFO for the registration
  RecordingSession session(folder.Path());
  ASSERT_EQ(session.RegisterResult(), U3::S_OK);
  const auto connected = session.NextEvent();
  ASSERT_TRUE(connected);
  EXPECT_EQ(connected->number, U3::kEventDeviceConnect);
  // The callback does not run on the test's thread, which is why RecordingSession needs its lock.
  EXPECT_NE(connected->thread, std::this_thread::get_id());

  folder.Send("update stick");
  folder.Send("disconnect stick");
  const auto updated = session.NextEvent();
  const auto disconnected = session.NextEvent();
  ASSERT_TRUE(updated && disconnected);
  EXPECT_EQ(updated->number, U3::kEventDeviceUpdate);
  EXPECT_EQ(disconnected->number, U3::kEventDeviceDisconnect);
  // One handle stands for the stick from its connect to its disconnect.
  EXPECT_EQ(updated->device, connected->device);
  EXPECT_EQ(disconnected->device, connected->device);
  EXPECT_NE(updated->thread, std::this_thread::get_id());

  unsigned char record[U3::kDeviceInfoSize];
  // The handle dies with the disconnect, even though the description file is still there.
  EXPECT_EQ(dapiQueryDeviceInformation(connected->device, record), U3::E_INVALID_HANDLE);
  EXPECT_NE(Connect(session), connected->device) << "a device plugged in again gets a new handle";
}

TEST_F(U3SimulatorTest, RefusedDevicesAndBadCommandsRaiseNoEvent) {
  folder.WriteDescription("blank", "serial =\n");
  folder.WriteDescription("broken", "serial = A\nbogus = 1\n");
  RecordingSession session(folder.Path());
  // These fail for different reasons: descriptions that are blank, broken or absent, a name
  // leading out of the folder, a device not connected, an unknown verb, an unknown call to fail, a
  // missing code and a missing name. Send still succeeds for each, as the refusal comes on the
  // reading side.
  for (const char* command :
       {"connect blank", "connect broken", "connect missing", "connect ../stick", "disconnect stick", "update stick",
        "frobnicate stick", "fail dapiNothing 0x80004005", "fail dapiEjectDevice", "connect"})
    folder.Send(command);
  std::string tooLong(U3::kMaxCommandLength + 10, 'x');
  // A command that is too long is refused by the sender itself and never enters the FIFO.
  EXPECT_EQ(U3::SendControlCommand(folder.Path(), tooLong), EINVAL);
  // Commands run in order, so if the first event belongs to this connect, none of the earlier
  // commands raised one.
  folder.Send("connect stick");
  const auto event = session.NextEvent();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->number, U3::kEventDeviceConnect);
  unsigned char record[U3::kDeviceInfoSize];
  ASSERT_EQ(dapiQueryDeviceInformation(event->device, record), U3::S_OK);
  EXPECT_EQ(U3::GetWideString(record, U3::kDeviceInfoSerial, U3::kDeviceInfoString2), u"0123ABCD");
  EXPECT_FALSE(session.NextEvent(200ms)) << "only the good device was announced";
}

TEST_F(U3SimulatorTest, RecordsHoldTheDescriptionAtTheirOffsets) {
  RecordingSession session(folder.Path());
  const U3::DEVICE_HANDLE device = Connect(session);

  unsigned char record[U3::kDeviceInfoSize];
  // The filler shows that the call writes the fields and their closing NULs itself; a zeroed
  // buffer could hide a missing NUL.
  std::fill(std::begin(record), std::end(record), 0xee);
  ASSERT_EQ(dapiQueryDeviceInformation(device, record), U3::S_OK);
  // The offsets are written as numbers to pin the layout, independently of the header's constants.
  // The second offset is where the field ends: 0 to 534 holds 267 units of two bytes.
  EXPECT_EQ(U3::GetWideString(record, 0, 534), u"0123ABCD");
  EXPECT_EQ(U3::GetWideString(record, 534, 554), u"Vendor");
  EXPECT_EQ(U3::GetWideString(record, 554, 590), u"Kelvane Stick");
  EXPECT_EQ(U3::GetWideString(record, 590, 608), u"3.21");
  // The lowest byte of 0x0102030405060708 comes first.
  EXPECT_EQ(record[608], 0x08);  // little-endian
  EXPECT_EQ(U3::GetU64(record, 608), 0x0102030405060708ull);

  EXPECT_EQ(dapiQueryDeviceCapability(device, 0), U3::S_OK);
  // A capability the device lacks is answered with S_FALSE, which is not an error code, so callers
  // must compare with S_OK.
  EXPECT_EQ(dapiQueryDeviceCapability(device, 1), U3::S_FALSE);
  EXPECT_EQ(dapiQueryDeviceCapability(device, 3), U3::S_OK);

  std::uint16_t count = 0;
  // Without a buffer the call just reports how many domains there are.
  ASSERT_EQ(dapiQueryDomainInformation(device, nullptr, &count), U3::S_OK);
  ASSERT_EQ(count, 3);
  std::vector<unsigned char> domains(2 * U3::kDomainInfoSize);
  // The count goes in as the room in the buffer and comes out as the number needed: 2 goes in, and
  // 3 comes back with the error.
  std::uint16_t tooFew = 2;
  EXPECT_EQ(dapiQueryDomainInformation(device, domains.data(), &tooFew), U3::E_BUFFER_TOO_SMALL);
  EXPECT_EQ(tooFew, 3);
  domains.resize(count * U3::kDomainInfoSize);
  ASSERT_EQ(dapiQueryDomainInformation(device, domains.data(), &count), U3::S_OK);
  const unsigned char* second = domains.data() + U3::kDomainInfoSize;
  // A domain record holds the name in bytes 0 to 528, the size in the eight bytes from 528 and the
  // flags in the four from 536.
  EXPECT_EQ(U3::GetWideString(second, 0, 528), u"/media/stick/Documents");
  EXPECT_EQ(U3::GetU64(second, 528), 1073741824u);
  EXPECT_EQ(U3::GetU32(second, 536), 0x201u);
  EXPECT_EQ(U3::GetU32(domains.data() + 2 * U3::kDomainInfoSize, 536), 0x400u);

  unsigned char info[U3::kPrivateAreaInfoSize];
  ASSERT_EQ(dapiGetPrivateAreaInfo(device, u"Private", info), U3::S_OK);
  // The size is that of the domain line named Private, 268435456 bytes.
  EXPECT_EQ(U3::GetU64(info, 0), 268435456u);
  EXPECT_EQ(U3::GetU32(info, 16), U3::kPrivateAreaAvailable);
  // Launchpad is a domain of this device but not a private area, so its name is not found here.
  EXPECT_EQ(dapiGetPrivateAreaInfo(device, u"Launchpad", info), U3::E_DATA_NOT_FOUND);
  EXPECT_EQ(dapiLoginPrivateArea(device, u"Private", u"wrong", 0), U3::E_ACCESS_DENIED);
  EXPECT_EQ(dapiLoginPrivateArea(device, u"Private", u"open sesame", 0), U3::S_OK);
  ASSERT_EQ(dapiGetPrivateAreaInfo(device, u"Private", info), U3::S_OK);
  // A login adds its bit to the state and leaves the available bit set.
  EXPECT_EQ(U3::GetU32(info, 16), U3::kPrivateAreaAvailable | U3::kPrivateAreaLoggedIn);
}

TEST_F(U3SimulatorTest, QueriesReadTheDescriptionAfreshAndABrokenOneFails) {
  RecordingSession session(folder.Path());
  const U3::DEVICE_HANDLE device = Connect(session);
  // The file is replaced while the device stays connected. The handle remains valid although even
  // the serial changes, since each query reads the file again.
  folder.WriteDescription("stick", "serial = CHANGED\n");
  unsigned char record[U3::kDeviceInfoSize];
  ASSERT_EQ(dapiQueryDeviceInformation(device, record), U3::S_OK);
  EXPECT_EQ(U3::GetWideString(record, 0, 534), u"CHANGED");
  // Starting from 7 shows that the call really stores the zero.
  std::uint16_t count = 7;
  EXPECT_EQ(dapiQueryDomainInformation(device, nullptr, &count), U3::S_OK);
  EXPECT_EQ(count, 0);

  folder.WriteDescription("stick", "serial = A\nnonsense\n");
  // A description that no longer parses looks like a communication error, whereas an unknown
  // handle is reported as such.
  EXPECT_EQ(dapiQueryDeviceInformation(device, record), U3::E_COMM);
  EXPECT_EQ(dapiQueryDeviceCapability(device, 0), U3::E_COMM);
  EXPECT_EQ(dapiQueryDeviceInformation(device + 1000, record), U3::E_INVALID_HANDLE);
}

TEST_F(U3SimulatorTest, CookiesRoundTripAndLiveInTheDeviceFolder) {
  RecordingSession session(folder.Path());
  const U3::DEVICE_HANDLE device = Connect(session);

  std::uint32_t length = 0;
  EXPECT_EQ(dapiReadTextCookie(device, u"Kelvane", u"last", nullptr, &length), U3::E_DATA_NOT_FOUND);
  ASSERT_EQ(dapiWriteTextCookie(device, u"Kelvane", u"last", u"Grüße ✓"), U3::S_OK);
  // Asking with a null buffer gives the length needed, which the real read then uses. The text has
  // seven UTF-16 units, since each of its letters and the check mark takes one.
  ASSERT_EQ(dapiReadTextCookie(device, u"Kelvane", u"last", nullptr, &length), U3::E_BUFFER_TOO_SMALL);
  EXPECT_EQ(length, 8u) << "seven units and the NUL";
  std::u16string text(length, u'x');
  ASSERT_EQ(dapiReadTextCookie(device, u"Kelvane", u"last", text.data(), &length), U3::S_OK);
  EXPECT_EQ(std::u16string(text.c_str()), u"Grüße ✓");

  // The zeros at the start and in the middle show that the length is stored, not found by looking
  // for a NUL. No NUL is added to the count either: it stays at six.
  const unsigned char bytes[] = {0, 1, 2, 0xff, 0, 7};
  // A cookie name that looks like a path is accepted and has to come back under the same name.
  ASSERT_EQ(dapiWriteBinaryCookie(device, u"Kelvane", u"../../etc", bytes, sizeof bytes), U3::S_OK);
  ASSERT_EQ(dapiReadBinaryCookie(device, u"Kelvane", u"../../etc", nullptr, &length), U3::E_BUFFER_TOO_SMALL);
  ASSERT_EQ(length, sizeof bytes);
  std::vector<unsigned char> read(length);
  ASSERT_EQ(dapiReadBinaryCookie(device, u"Kelvane", u"../../etc", read.data(), &length), U3::S_OK);
  EXPECT_EQ(read, std::vector<unsigned char>(std::begin(bytes), std::end(bytes)));
  EXPECT_TRUE(std::filesystem::is_directory(folder.Path() + "/stick.cookies"));

  EXPECT_EQ(dapiWriteTextCookie(device, u"", u"x", u"t"), U3::E_INVALID_ARG);
  EXPECT_EQ(dapiWriteTextCookie(device, nullptr, u"x", u"t"), U3::E_INVALID_ARG);
  ASSERT_EQ(dapiDeleteCookie(device, u"Kelvane", u"last"), U3::S_OK);
  EXPECT_EQ(dapiReadTextCookie(device, u"Kelvane", u"last", nullptr, &length), U3::E_DATA_NOT_FOUND);
  // Deleting is not repeatable: the second attempt reports that the cookie is missing.
  EXPECT_EQ(dapiDeleteCookie(device, u"Kelvane", u"last"), U3::E_DATA_NOT_FOUND);
}

TEST_F(U3SimulatorTest, AFailureSentThroughTheFifoAnswersTheNextCallOnly) {
  RecordingSession session(folder.Path());
  const U3::DEVICE_HANDLE device = Connect(session);
  folder.Send("fail dapiQueryDeviceInformation 0x80040210");
  // The code may be given in hex or in decimal.
  folder.Send("fail dapiQueryDeviceCapability 2147746369");  // 0x80040241
  folder.Send("update stick");  // commands run in order: once this arrives, the failures are set
  ASSERT_TRUE(session.NextEvent());
  unsigned char record[U3::kDeviceInfoSize];
  // The failure is used up by one call, so the same query succeeds right after. The one set for
  // the capability query waits for its own call.
  EXPECT_EQ(dapiQueryDeviceInformation(device, record), U3::E_COMM);
  EXPECT_EQ(dapiQueryDeviceInformation(device, record), U3::S_OK);
  EXPECT_EQ(dapiQueryDeviceCapability(device, 0), U3::E_COMMAND_NOT_SUPPORTED);
  EXPECT_EQ(dapiQueryDeviceCapability(device, 0), U3::S_OK);

  EXPECT_FALSE(U3::InjectFailure("dapiNoSuchCall", U3::E_COMM));
  ASSERT_TRUE(U3::InjectFailure("dapiCreateSession", U3::E_OS_NOT_SUPPORTED));
  U3::HSESSION other = 0;
  // This call also uses up the failure, which would otherwise hit the next session created in this
  // process.
  EXPECT_EQ(dapiCreateSession(&other), U3::E_OS_NOT_SUPPORTED);
}

TEST_F(U3SimulatorTest, EjectAnnouncesTheDisconnectOnTheLibrarysThread) {
  RecordingSession session(folder.Path());
  const U3::DEVICE_HANDLE device = Connect(session);
  ASSERT_EQ(dapiEjectDevice(device), U3::S_OK);
  const auto event = session.NextEvent();
  ASSERT_TRUE(event);
  EXPECT_EQ(event->number, U3::kEventDeviceDisconnect);
  EXPECT_EQ(event->device, device);
  // The event does not come from within dapiEjectDevice on the caller's thread, so a caller
  // holding a lock of its own is not called back there.
  EXPECT_NE(event->thread, std::this_thread::get_id());
  EXPECT_EQ(dapiEjectDevice(device), U3::E_INVALID_HANDLE);
}

TEST_F(U3SimulatorTest, RegistrationNeedsAFifoASessionAndAFolderOfItsOwn) {
  U3::HSESSION session = 0;
  ASSERT_EQ(dapiCreateSession(&session), U3::S_OK);
  U3::HCALLBACK callback = 0;
  auto ignore = [](U3::DEVICE_HANDLE, std::uint32_t, void*) {};
  // Each call has one thing wrong: a folder without a FIFO, an empty path, and then a session
  // number that was never given out.
  EXPECT_EQ(dapiRegisterCallback(session, u"/nonexistent/kelvane", ignore, nullptr, &callback), U3::E_COMM);
  EXPECT_EQ(dapiRegisterCallback(session, u"", ignore, nullptr, &callback), U3::E_INVALID_ARG);
  EXPECT_EQ(dapiRegisterCallback(session + 999, u"/tmp", ignore, nullptr, &callback), U3::E_INVALID_HANDLE);
  {
    RecordingSession first(folder.Path());
    ASSERT_EQ(first.RegisterResult(), U3::S_OK);
    const std::u16string path(folder.Path().begin(), folder.Path().end());
    // A folder takes one registration at a time, even when the second comes from another session.
    // The block ends the first session before the other is destroyed.
    EXPECT_EQ(dapiRegisterCallback(session, path.c_str(), ignore, nullptr, &callback), U3::E_COMM);
  }
  EXPECT_EQ(dapiDestroySession(session), U3::S_OK);
  EXPECT_EQ(dapiDestroySession(session), U3::E_INVALID_HANDLE);
}

TEST_F(U3SimulatorTest, ADestroyedSessionHearsNothingAndItsDevicesAreGone) {
  RecordingSession session(folder.Path());
  const U3::DEVICE_HANDLE device = Connect(session);
  session.Destroy();
  // The reader must be gone by the time Destroy returns, because the check follows at once without
  // waiting.
  EXPECT_EQ(U3::SendControlCommand(folder.Path(), "update stick"), ENXIO) << "nobody reads the FIFO any more";
  EXPECT_FALSE(session.NextEvent(100ms));
  EXPECT_EQ(dapiQueryDeviceCapability(device, 0), U3::E_INVALID_HANDLE);
}

}  // namespace
