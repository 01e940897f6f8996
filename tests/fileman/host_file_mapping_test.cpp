// Attribute words and file times between the safe and the PC's disks.
#include "fileman/host_file_mapping.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "engine/efilesystem.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace EFS;

// Checks the translation between the safe's attribute words and file times and those of the PC,
// first on bare values and then on real files in a temporary folder. The tables cover both
// directions of the attribute mapping, and one test chains them to show which bits survive. The
// time tests build a FILETIME from a single 64-bit count and look at the edges of the accepted
// range.
TEST(AttributeMappingTest, WindowsToEngine) {
  struct Case {
    uint32_t win;
    uint16_t efs;
  };
  const Case cases[] = {
      {0, eaFile},
      {FILE_ATTRIBUTE_DIRECTORY, eaFile},  // the folder bit is dropped
      {FILE_ATTRIBUTE_NORMAL, eaFile},
      {FILE_ATTRIBUTE_ARCHIVE, eaFile | eaArchive},
      {FILE_ATTRIBUTE_HIDDEN, eaFile | eaHidden},
      {FILE_ATTRIBUTE_READONLY, eaFile | eaReadOnly},
      {FILE_ATTRIBUTE_SYSTEM, eaFile | eaSystem},
      {0xFF, eaFile | eaArchive | eaHidden | eaReadOnly | eaSystem},
  };
  for (const Case& c : cases) EXPECT_EQ(WinToEfsAttributes(c.win), c.efs) << std::hex << c.win;
}

TEST(AttributeMappingTest, EngineToWindows) {
  struct Case {
    uint16_t efs;
    uint32_t win;
  };
  // The normal bit is in every expected word, also beside other bits. eaSecured and eaDirectory
  // have no counterpart and vanish.
  const Case cases[] = {
      {eaFile, FILE_ATTRIBUTE_NORMAL},
      {eaFile | eaSecured, FILE_ATTRIBUTE_NORMAL},
      {eaDirectory, FILE_ATTRIBUTE_NORMAL},
      {eaFile | eaArchive, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_ARCHIVE},
      {eaFile | eaHidden | eaSystem, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM},
      {eaFile | eaReadOnly, FILE_ATTRIBUTE_NORMAL | FILE_ATTRIBUTE_READONLY},
  };
  for (const Case& c : cases) EXPECT_EQ(EfsToWinAttributes(c.efs), c.win) << std::hex << c.efs;
}

TEST(AttributeMappingTest, SharedBitsSurviveTheRoundTrip) {
  // Holds just the bits that both tables know. eaFile has to be among them because the way back
  // always sets it.
  const uint16_t kept = eaFile | eaArchive | eaHidden | eaReadOnly | eaSystem;
  EXPECT_EQ(WinToEfsAttributes(EfsToWinAttributes(kept)), kept);
}

class DiskAttributesTest : public ::testing::Test {
 protected:
  // The file is closed when the local QFile goes out of scope, so it is complete on disk before
  // the caller uses the path.
  QString MakeFile(const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    return path;
  }

  QTemporaryDir folder;
};

TEST_F(DiskAttributesTest, ReadOnlyIsTheOwnersWritePermission) {
  const QString path = MakeFile(QStringLiteral("plain.txt"));
  EXPECT_EQ(ReadDiskAttributes(path), 0u);

  ASSERT_TRUE(ApplyDiskAttributes(path, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_FALSE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
  // The archive bit is accepted but has no place on this disk, so only read-only is read back.
  EXPECT_EQ(ReadDiskAttributes(path), FILE_ATTRIBUTE_READONLY);

  // Applying a word without the read-only bit gives the owner's write permission back.
  ASSERT_TRUE(ApplyDiskAttributes(path, FILE_ATTRIBUTE_NORMAL));
  EXPECT_TRUE(QFileInfo(path).permissions() & QFileDevice::WriteOwner);
  EXPECT_EQ(ReadDiskAttributes(path), 0u);
}

TEST_F(DiskAttributesTest, DotNamesAreHiddenAndFoldersMarked) {
  EXPECT_EQ(ReadDiskAttributes(MakeFile(QStringLiteral(".profile"))), FILE_ATTRIBUTE_HIDDEN);
  ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("sub")));
  EXPECT_EQ(ReadDiskAttributes(folder.filePath(QStringLiteral("sub"))), FILE_ATTRIBUTE_DIRECTORY);
  // A missing file reads as 0, just like a plain one, so the result does not tell whether the file
  // exists.
  EXPECT_EQ(ReadDiskAttributes(folder.filePath(QStringLiteral("missing"))), 0u);
}

// Splits the count into its two halves: 0x100000002 becomes low 2 and high 1.
FILETIME FileTimeOf(uint64_t intervals) {
  FILETIME time;
  time.dwLowDateTime = static_cast<uint32_t>(intervals);
  time.dwHighDateTime = static_cast<uint32_t>(intervals >> 32);
  return time;
}

TEST(FileTimeToUnixTimeTest, SecondsSince1970KeptWithin2038) {
  // A FILETIME counts steps of 100 nanoseconds, so ten million make a second.
  constexpr uint64_t kSecond = 10000000;
  struct Case {
    uint64_t fileTime;
    int32_t unixTime;
  };
  // Part seconds are dropped, and times beyond the limit are held at it. The limit must be applied
  // before narrowing: 10413792000 cut to 32 bits is 1823857408, which would pass as a valid date.
  // Times before 1970 give 0, where an unsigned difference would wrap to a huge number.
  const Case cases[] = {
      {kFileTimeUnixEpoch, 0},
      {kFileTimeUnixEpoch + kSecond - 1, 0},
      {kFileTimeUnixEpoch + 1700000000 * kSecond, 1700000000},
      {kFileTimeUnixEpoch + 0x7FFF492FULL * kSecond, 0x7FFF492F},
      {kFileTimeUnixEpoch + 0x7FFF4930ULL * kSecond, 0x7FFF492F},
      {kFileTimeUnixEpoch + 4102444800ULL * kSecond, 0x7FFF492F},  // 2100-01-01
      // 2300-01-01: its seconds cut to 32 bits would fall back into 2038's range.
      {kFileTimeUnixEpoch + 10413792000ULL * kSecond, 0x7FFF492F},
      {kFileTimeUnixEpoch - kSecond, 0},  // before 1970
      {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FileTimeToUnixTime(FileTimeOf(c.fileTime)), c.unixTime) << c.fileTime;
}

TEST(FileTimeToUnixTimeTest, ReversesTheEnginesConversion) {
  FILETIME time;
  // A whole number of seconds loses nothing to rounding, so the way back must give exactly the
  // same value.
  TimeTToFileTime(1234567890, time);
  EXPECT_EQ(FileTimeToUnixTime(time), 1234567890);
}

}  // namespace
