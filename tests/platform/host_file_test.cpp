// The host file doors on real file systems: the disk the tests run on and a tmpfs.
#include "platform/host_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <string>

#include "platform/raii.h"

namespace {

// Makes an empty file with a unique name and returns its path; the caller must unlink it. mkstemp
// writes the name over the X's, and its handle is closed so that each test opens the file its own
// way. EXPECT is used because ASSERT cannot stand in a function that returns a value.
std::string NewFile(const std::string& folder) {
  std::string path = folder + "/kelvane-host-file-XXXXXX";
  const int handle = ::mkstemp(path.data());
  EXPECT_GE(handle, 0) << folder;
  if (handle >= 0) ::close(handle);
  return path;
}

TEST(HostFile, UnbufferedOpenFallsBackWhereODirectIsRefused) {
  if (::access("/dev/shm", W_OK) != 0) GTEST_SKIP() << "no tmpfs at /dev/shm";
  const std::string path = NewFile("/dev/shm");
  const Platform::TUnbufferedOpen opened = Platform::OpenUnbuffered(path, Platform::kOpenWrite);
  TSysHandleRAII handle(opened.handle);
  ASSERT_GE(opened.handle, 0);
  // With O_DIRECT accepted there is no fallback to check. The file is removed first because
  // GTEST_SKIP leaves the test at once.
  if (opened.direct) {
    ::unlink(path.c_str());
    GTEST_SKIP() << "this kernel's tmpfs takes O_DIRECT";
  }
  // The fallback still has to write through to the device, so the handle must carry O_DSYNC in
  // place of O_DIRECT.
  EXPECT_NE(::fcntl(opened.handle, F_GETFL) & O_DSYNC, 0);
  // Sixteen bytes of unaligned memory, which direct writing would normally refuse.
  char block[16] = "written";
  EXPECT_EQ(Platform::WriteFully(opened.handle, block, sizeof block, 0), 0);
  ::unlink(path.c_str());
}

TEST(HostFile, UnbufferedOpenOfAMissingFileTellsWhy) {
  const Platform::TUnbufferedOpen opened =
      Platform::OpenUnbuffered(::testing::TempDir() + "/no such file", Platform::kOpenWrite);
  EXPECT_EQ(opened.handle, -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(HostFile, BirthTimeOfANewFileIsNow) {
  // Read before the file is made, so the creation time must lie between this and the second
  // reading below, in whole seconds.
  const auto before = static_cast<int64_t>(std::time(nullptr));
  const std::string path = NewFile(::testing::TempDir());
  TSysHandleRAII handle(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  const std::optional<int64_t> born = Platform::FileBirthTime(handle.Handle());
  ::unlink(path.c_str());
  if (!born) GTEST_SKIP() << "this file system keeps no creation time";
  EXPECT_GE(*born, before);
  EXPECT_LE(*born, static_cast<int64_t>(std::time(nullptr)));
}

TEST(HostFile, FreeBytesOfAFolderAndOfNone) {
  // A missing answer becomes 0 and fails the comparison too.
  EXPECT_GT(Platform::DiskFreeBytes(::testing::TempDir()).value_or(0), 0u);
  EXPECT_FALSE(Platform::DiskFreeBytes(::testing::TempDir() + "/no such folder"));
}

TEST(HostFile, AFullDiskIsAFailedWrite) {
  TSysHandleRAII full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
  if (full.Handle() < 0) GTEST_SKIP() << "no /dev/full";
  char block[64] = {};
  EXPECT_EQ(Platform::WriteFully(full.Handle(), block, sizeof block, 0), ENOSPC);
}

}  // namespace
