// Names crossing the border of the safe: what a safe name becomes on the disk, and which disk
// names the safe refuses.
#include "fileman/host_names.h"

#include <gtest/gtest.h>

#include "fileman/fileman.h"
#include "fileman/support/qt_printers.h"

namespace {

TEST(HostNames, SafeNamesThatCannotNameADiskItemGiveNoPath) {
  struct TCase {
    std::u16string name;
    std::u16string path;
  };
  const TCase cases[] = {
      {u"report.txt", u"/home/u/out/report.txt"},
      {u"..hidden", u"/home/u/out/..hidden"},
      {u"back\\slash", u"/home/u/out/back\\slash"},
      {u"", u""},
      {u".", u""},
      {u"..", u""},
      {u"../escape", u""},
      {u"a/b", u""},
      {std::u16string(u"nul\0cut", 7), u""},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(HostChildPath(u"/home/u/out", c.name), c.path) << QString::fromStdU16String(c.name).toStdString();
  EXPECT_EQ(HostChildPath(u"/", u"top"), u"/top");
  EXPECT_EQ(HostChildPath(u"/home/u/out/", u"x"), u"/home/u/out/x");
}

// Disk names are bytes: valid UTF-8 reads as its characters, any other byte is carried so the
// text turns back into the same bytes, and shows as "%XX".
TEST(HostNames, DiskBytesRoundTripAndShowTheirOddBytes) {
  struct TCase {
    std::string bytes;
    QString visible;
  };
  const TCase cases[] = {
      {"plain.txt", "plain.txt"},
      {"caf\xC3\xA9.txt", QString::fromUtf8("caf\xC3\xA9.txt")},
      {"caf\xE9.txt", "caf%E9.txt"},
      {"\xF0\x9F\x98\x80 and \xFF\xFE", QString::fromUtf8("\xF0\x9F\x98\x80 and %FF%FE")},
      {"cut \xE6\x96", "cut %E6%96"},              // a sequence cut short
      {"over\xC0\xAF", "over%C0%AF"},              // an overlong '/'
      {"sur\xED\xA0\x80", "sur%ED%A0%80"},         // an encoded surrogate
      {"big\xF4\x90\x80\x80", "big%F4%90%80%80"},  // beyond U+10FFFF
      {"/home/u/d\xFCr/f", "/home/u/d%FCr/f"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.visible.toStdString());
    const QString text = HostPathFromBytes(c.bytes);
    EXPECT_EQ(HostPathBytes(text), c.bytes);
    EXPECT_EQ(VisibleHostName(text), c.visible);
  }
  // A lone surrogate of a safe name carries no byte; it cannot reach the disk as itself.
  EXPECT_EQ(HostPathBytes(QString(QChar(0xD800)) + "x"), "?x");
}

TEST(HostNames, DiskNamesWithABackslashAreRefused) {
  EXPECT_EQ(HostFileName(QStringLiteral("/home/u/a\\b.txt")), QStringLiteral("a\\b.txt"));
  EXPECT_EQ(HostFileName(QStringLiteral("/home/u/folder/")), QStringLiteral("folder"));
  EXPECT_EQ(HostFileName(QStringLiteral("/")), QString());
  EXPECT_NO_THROW(RequireNameStorableInSafe(QStringLiteral("/home/back\\slash/ok.txt")));
  EXPECT_THROW(RequireNameStorableInSafe(QStringLiteral("/home/u/a\\b.txt")), TFileMan::Err);
}

}  // namespace
