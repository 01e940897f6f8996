// The text fields of an audit record: long paths shortened with an ellipsis, the PC's address.
#include <gtest/gtest.h>

#include <algorithm>

#include "fileman/audit_text_fields.h"
#include "fileman/host_address.h"
#include "fileman/support/qt_printers.h"

namespace {

// Checks how text is fitted into an audit record's fixed UTF-16 fields and which of the PC's
// addresses is recorded. Long paths are first shortened by CompactPathText, then FillPathField
// puts them into a field of 260 units, which leaves 259 for text and one for the terminating zero.
// Addresses are cut without an ellipsis. The choice of address is tested on made-up interface
// lists, and the system query only for the form of its answer, since that depends on the machine.
constexpr size_t kFieldLimit = 259;

bool IsHigh(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// No unpaired surrogate anywhere in the text.
bool PairsIntact(const std::u16string& text) {
  // Looks both ways: a high half needs a low one behind it, and a low half needs a high one before
  // it. A text that ends in a high half fails as well.
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsHigh(text[i]) && (i + 1 >= text.size() || !IsLow(text[i + 1]))) return false;
    if (IsLow(text[i]) && (i == 0 || !IsHigh(text[i - 1]))) return false;
  }
  return true;
}

// Gives all 260 units when no zero is found, so a missing terminator shows up as a wrong length.
std::u16string FieldText(const std::array<char16_t, 260>& field) {
  return std::u16string(field.data(), std::find(field.begin(), field.end(), u'\0') - field.begin());
}

TEST(CompactPathTextTest, ShortPathsStayWhole) {
  // One slash and 258 letters make exactly 259 units: the limit itself still counts as fitting.
  const std::u16string path = u"/" + std::u16string(258, u'a');
  ASSERT_EQ(path.size(), 259u);
  EXPECT_EQ(CompactPathText(path, kFieldLimit), path);
  EXPECT_EQ(CompactPathText(u"", kFieldLimit), u"");
}

TEST(CompactPathTextTest, LongPathKeepsItsStartAndLastComponent) {
  const std::u16string last = u"/report 2024.pdf";
  // The path has 9 + 300 + 16 = 325 units. The last component with its slash takes 16 and the
  // ellipsis 3, which leaves 240 for the start.
  const std::u16string path = u"/Private/" + std::u16string(300, u'm') + last;
  const std::u16string compact = CompactPathText(path, kFieldLimit);
  EXPECT_EQ(compact.size(), kFieldLimit);
  EXPECT_EQ(compact.substr(0, 9), u"/Private/");
  EXPECT_TRUE(compact.ends_with(u"..." + last));
}

TEST(CompactPathTextTest, OverlongLastComponentKeepsItsStart) {
  // The last component alone is over the limit, so it cannot be kept whole. The ellipsis moves to
  // the end, behind 256 units: the folder's 8 and 248 letters.
  const std::u16string path = u"/folder/" + std::u16string(400, u'n');
  const std::u16string compact = CompactPathText(path, kFieldLimit);
  EXPECT_EQ(compact.size(), kFieldLimit);
  EXPECT_EQ(compact.substr(0, 8), u"/folder/");
  EXPECT_TRUE(compact.ends_with(u"n..."));
}

TEST(CompactPathTextTest, BackslashesSeparateDiskPathsToo) {
  const std::u16string path = u"C:\\" + std::u16string(300, u'd') + u"\\name.txt";
  EXPECT_TRUE(CompactPathText(path, kFieldLimit).ends_with(u"...\\name.txt"));
}

TEST(CompactPathTextTest, NeverCutsASurrogatePair) {
  const std::u16string emoji = u"\U0001F600";
  // Every cut position, in the kept start and in an overlong last component.
  for (size_t shift = 0; shift < 4; ++shift) {
    std::u16string start = u"/" + std::u16string(shift, u'x');
    for (int i = 0; i < 200; ++i) start += emoji;
    const std::u16string withTail = start + u"/tail.txt";
    const std::u16string withoutTail = start;
    for (const std::u16string& path : {withTail, withoutTail}) {
      const std::u16string compact = CompactPathText(path, kFieldLimit);
      EXPECT_LE(compact.size(), kFieldLimit);
      // One unit may be given up to keep a pair whole. Without a tail and with shift 0, 256 kept
      // units would be the slash and 255 emoji units, which splits a pair; keeping 255 and the
      // ellipsis gives 258.
      EXPECT_GE(compact.size(), kFieldLimit - 1);
      EXPECT_TRUE(PairsIntact(compact)) << "shift " << shift;
      EXPECT_NE(compact.find(u"..."), std::u16string::npos);
    }
  }
}

TEST(PathFieldTest, ZeroTerminatedWithin260Units) {
  std::array<char16_t, 260> field;
  // Filled with a visible character first, so a terminator or padding that was not written shows
  // up.
  field.fill(u'#');
  const std::u16string exact(259, u'e');
  FillPathField(field, exact);
  EXPECT_EQ(FieldText(field), exact);
  EXPECT_EQ(field[259], u'\0');

  field.fill(u'#');
  FillPathField(field, u"/" + std::u16string(299, u'f'));
  EXPECT_EQ(field[259], u'\0');
  EXPECT_EQ(FieldText(field).size(), 259u);
  EXPECT_NE(FieldText(field).find(u"..."), std::u16string::npos);

  field.fill(u'#');
  FillPathField(field, u"");
  EXPECT_TRUE(std::all_of(field.begin(), field.end(), [](char16_t unit) { return unit == 0; }));
}

TEST(PathFieldTest, AddressFieldTakesAtMost16Units) {
  std::array<char16_t, 16> field;
  FillAddressField(field, u"10.0.0.7");
  EXPECT_EQ(std::u16string(field.data(), 8), u"10.0.0.7");
  EXPECT_TRUE(std::all_of(field.begin() + 8, field.end(), [](char16_t unit) { return unit == 0; }));
  // A text of 19 units fills the field to its last unit and leaves no terminating zero, so a
  // reader has to stop at 16 units.
  FillAddressField(field, u"0123456789abcdefXYZ");
  EXPECT_EQ(std::u16string(field.data(), 16), u"0123456789abcdef");
  FillAddressField(field, u"");
  EXPECT_TRUE(std::all_of(field.begin(), field.end(), [](char16_t unit) { return unit == 0; }));
}

TEST(HostAddressTest, FirstAddressOfTheLastInterfaceWins) {
  const auto ip = [](const char* name, const char* address, bool loopback = false) {
    return TInterfaceAddress{QString::fromLatin1(name), loopback, QString::fromLatin1(address)};
  };
  struct Case {
    std::vector<TInterfaceAddress> addresses;
    std::optional<QString> picked;
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{ip("lo", "127.0.0.1", true)}, std::nullopt},
      {{ip("eth0", "")}, std::nullopt},  // an interface with no IPv4 address
      {{ip("lo", "127.0.0.1", true), ip("eth0", "192.168.1.5")}, QStringLiteral("192.168.1.5")},
      {{ip("eth0", "192.168.1.5"), ip("eth0", "192.168.1.6")}, QStringLiteral("192.168.1.5")},
      {{ip("eth0", "192.168.1.5"), ip("wlan0", "10.0.0.2"), ip("eth0", "192.168.1.6")}, QStringLiteral("10.0.0.2")},
      {{ip("eth0", "192.168.1.5"), ip("tun0", "0.0.0.0")}, QStringLiteral("0.0.0.0")},
      {{ip("eth0", ""), ip("eth0", "172.16.0.1"), ip("lo", "127.0.0.1", true)}, QStringLiteral("172.16.0.1")},
  };
  for (const Case& c : cases) EXPECT_EQ(PickHostAddress(c.addresses), c.picked);
}

TEST(HostAddressTest, SystemQueryGivesDottedTextOfANonLoopbackInterface) {
  const std::optional<QString> address = QueryHostAddress();
  // A machine without a network is a valid place to run the tests, so having no address skips the
  // test instead of failing it.
  if (!address) GTEST_SKIP() << "no interface with an IPv4 address";
  EXPECT_EQ(address->count(u'.'), 3);
  EXPECT_FALSE(address->startsWith(QStringLiteral("127.")));
}

}  // namespace
