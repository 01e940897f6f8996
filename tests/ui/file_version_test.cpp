/*
 * Tests how version numbers are found in program files and how a failure to read them is reported.
 * Record builds the byte pattern the reader looks for, WriteFile puts it into a temporary file and
 * ExpectNumbers compares the four parts. Other cases look up the file of a loaded module by an
 * address in it. The last test checks the exception text that the file errors rely on.
 */
#include "ui/file_version.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>

#include "ui/last_os_error.h"

namespace {

const std::string kFailure = "TFileVersion.LoadFromFile: Could not read version info for file: ";

// A version record as the build writes it into every program.
std::string Record(uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  // The record has 40 bytes: the marker of 16, four numbers of two bytes with the low byte first,
  // and the marker again with all bits inverted. So 513, which is 0x0201, is stored as 01 02.
  const std::string marker = "Kelvane*Version:";
  std::string record = marker;
  for (uint16_t number : {major, minor, release, build}) {
    record += static_cast<char>(number & 0xFF);
    record += static_cast<char>(number >> 8);
  }
  for (char c : marker) {
    record += static_cast<char>(~c);
  }
  return record;
}

std::string WriteFile(const QTemporaryDir& folder, const std::string& name, const std::string& contents) {
  const std::string path = folder.filePath(QString::fromStdString(name)).toStdString();
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

void ExpectNumbers(const TFileVersion& version, uint16_t major, uint16_t minor, uint16_t release, uint16_t build) {
  EXPECT_EQ(version.Major, major);
  EXPECT_EQ(version.Minor, minor);
  EXPECT_EQ(version.Release, release);
  EXPECT_EQ(version.Build, build);
}

TEST(FileVersion, StartsAtZero) { ExpectNumbers(TFileVersion(), 0, 0, 0, 0); }

TEST(FileVersion, ReadsTheBuildsVersionFromTheRunningProgram) {
  TFileVersion version;
  version.LoadFromModule();
  ExpectNumbers(version, KELVANE_EXPECTED_MAJOR, KELVANE_EXPECTED_MINOR, KELVANE_EXPECTED_PATCH,
                KELVANE_EXPECTED_TWEAK);

  // Any address inside the program will do to find its file; here it is that of a function in this
  // test.
  TFileVersion byAddress;
  byAddress.LoadFromModule(reinterpret_cast<const void*>(&ExpectNumbers));
  ExpectNumbers(byAddress, KELVANE_EXPECTED_MAJOR, KELVANE_EXPECTED_MINOR, KELVANE_EXPECTED_PATCH,
                KELVANE_EXPECTED_TWEAK);
}

TEST(FileVersion, FindsARecordAnywhereInAFileAndIgnoresBrokenOnes) {
  QTemporaryDir folder;
  std::string broken = Record(9, 9, 9, 9);
  // Just the last inverted byte is wrong, so a reader that stopped at the marker would answer 9,
  // 9, 9, 9.
  broken.back() = 'x';
  const std::string path =
      WriteFile(folder, "program", std::string((1 << 20) - 20, 'a') + broken + Record(2, 7, 513, 65535) + "tail");
  TFileVersion version;
  version.LoadFromFile(path);
  ExpectNumbers(version, 2, 7, 513, 65535);
}

TEST(FileVersion, RaisesTheLastOSErrorForAFileItCannotRead) {
  QTemporaryDir folder;
  struct {
    std::string path;
    int errorCode;
  } cases[] = {
      {folder.filePath(QStringLiteral("missing")).toStdString(), ENOENT},
      {WriteFile(folder, "plain.txt", "Kelvane*Version: but nothing after"), ENODATA},
      {WriteFile(folder, "empty", ""), ENODATA},
  };
  for (const auto& c : cases) {
    TFileVersion version;
    try {
      version.LoadFromFile(c.path);
      FAIL() << c.path;
    } catch (const ELastOSError& e) {
      EXPECT_EQ(e.ErrorCode, c.errorCode);
      EXPECT_EQ(std::string(e.what()), kFailure + c.path + "\n\n" + std::strerror(c.errorCode));
    }
    // A failed load leaves the numbers at zero.
    ExpectNumbers(version, 0, 0, 0, 0);
  }
}

TEST(FileVersion, ReadsTheFileOfASharedObjectByAnAddressInIt) {
  TFileVersion version;
  try {
    version.LoadFromModule(reinterpret_cast<const void*>(&qVersion));
    FAIL() << "the Qt library carries no Kelvane version";
  } catch (const ELastOSError& e) {
    // The slash after the prefix requires the library to be named by its absolute path.
    EXPECT_NE(std::string(e.what()).find(kFailure + "/"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("libQt6Core.so"), std::string::npos) << e.what();
  }
}

TEST(FileVersion, RefusesAnAddressOutsideEveryModule) {
  TFileVersion version;
  try {
    // Without a module there is no file to name, so the message is a fixed text with no path or
    // system error.
    version.LoadFromModule(reinterpret_cast<const void*>(8));
    FAIL() << "no module holds address 8";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "TFileVersion could not load file version info from supplied module handle.");
  }
}

TEST(LastOSError, PutsTheSystemMessageBetweenTheTexts) {
  struct {
    std::string before, after, expected;
  } cases[] = {
      {"Opening", "Try again", "Opening\n\nPermission denied\n\nTry again"},
      {"Opening", "", "Opening\n\nPermission denied"},
      {"", "Try again", "Permission denied\n\nTry again"},
      {"", "", "Permission denied"},
  };
  for (const auto& c : cases) {
    const ELastOSError error(EACCES, c.before, c.after);
    EXPECT_EQ(error.ErrorCode, EACCES);
    EXPECT_EQ(std::string(error.what()), c.expected);
  }
  // Given only a text, the constructor takes the code from errno, so no call that might change
  // errno may come between.
  errno = ENOSPC;
  EXPECT_EQ(ELastOSError("Writing").ErrorCode, ENOSPC);
}

}  // namespace
