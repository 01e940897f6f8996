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

TEST(HostNames, DiskNamesWithABackslashAreRefused) {
  EXPECT_EQ(HostFileName(QStringLiteral("/home/u/a\\b.txt")), QStringLiteral("a\\b.txt"));
  EXPECT_EQ(HostFileName(QStringLiteral("/home/u/folder/")), QStringLiteral("folder"));
  EXPECT_EQ(HostFileName(QStringLiteral("/")), QString());
  EXPECT_NO_THROW(RequireNameStorableInSafe(QStringLiteral("/home/back\\slash/ok.txt")));
  EXPECT_THROW(RequireNameStorableInSafe(QStringLiteral("/home/u/a\\b.txt")), TFileMan::Err);
}

}  // namespace
