// The small doors to the host's files, memory and calendar: locks, status, names, reads and
// writes at the file's position, private pages and the wall clock with its override.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/file_lock.h"
#include "platform/file_names.h"
#include "platform/file_status.h"
#include "platform/folder_sync.h"
#include "platform/host_file.h"
#include "platform/private_mapping.h"
#include "platform/raii.h"
#include "platform/sized_file.h"
#include "platform/wall_clock.h"

namespace {

// Gives each test a new folder with a regular file, a link to it and a link to a name that does
// not exist. The sizes and offsets in the tests rest on the file's text, "twelve bytes", being 12
// bytes long.
class FilePrimitivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kelvane-primitives-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    // Set only once the folder exists: TearDown runs even after a failed SetUp, and then finds an
    // empty path and removes nothing.
    root_ = pattern;
    std::ofstream(Path("file"), std::ios::binary) << "twelve bytes";
    ASSERT_EQ(::symlink(Path("file").c_str(), Path("link").c_str()), 0);
    // symlink does not look at its target, so a link to a missing name can be made.
    ASSERT_EQ(::symlink(Path("nowhere").c_str(), Path("dangling").c_str()), 0);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
};

TEST_F(FilePrimitivesTest, ASecondExclusiveLockIsRefusedUntilTheFirstEnds) {
  // Two separate opens of one file in the same process. The second lock is refused all the same,
  // so the lock must belong to the open file and not to the process.
  TSysHandleRAII first(Platform::OpenFile(Path("file"), Platform::kOpenRead));
  const TSysHandleRAII second(Platform::OpenFile(Path("file"), Platform::kOpenRead));
  ASSERT_GE(first.Handle(), 0);
  ASSERT_GE(second.Handle(), 0);
  EXPECT_EQ(Platform::LockExclusive(first.Handle()), 0);
  EXPECT_EQ(Platform::LockExclusive(second.Handle()), EWOULDBLOCK);
  // Release takes the handle away from its owner first, so that it is not closed a second time
  // when the test ends. Closing it is what ends the lock.
  EXPECT_EQ(Platform::CloseFile(first.Release()), 0);
  EXPECT_EQ(Platform::LockExclusive(second.Handle()), 0);
}

TEST_F(FilePrimitivesTest, StatusTellsLinksFromWhatTheyLeadTo) {
  Platform::TFileStatus status;
  ASSERT_EQ(Platform::PathStatus(Path("link"), Platform::TLinks::Follow, status), 0);
  EXPECT_EQ(status.Kind, Platform::TFileKind::Regular);
  // 12 is the size of the file behind the link, which shows that the link was followed.
  EXPECT_EQ(status.Size, 12);
  ASSERT_EQ(Platform::PathStatus(Path("link"), Platform::TLinks::Refuse, status), 0);
  EXPECT_EQ(status.Kind, Platform::TFileKind::Link);
  ASSERT_EQ(Platform::PathStatus(root_, Platform::TLinks::Refuse, status), 0);
  EXPECT_EQ(status.Kind, Platform::TFileKind::Folder);
  // Following fails because the target is missing, although the link itself exists; PathTaken
  // below looks at the name alone and says yes.
  EXPECT_EQ(Platform::PathStatus(Path("dangling"), Platform::TLinks::Follow, status), ENOENT);

  EXPECT_TRUE(Platform::IsRegularFile(Path("file")));
  EXPECT_FALSE(Platform::IsRegularFile(Path("link")));
  EXPECT_TRUE(Platform::PathTaken(Path("dangling"))) << "a link to nowhere holds its name";
  EXPECT_FALSE(Platform::PathTaken(Path("missing")));
}

TEST_F(FilePrimitivesTest, NamesGoAndComeWithoutFollowingLinks) {
  // OpenFile reports failure as -1 with the reason in errno, unlike the calls below that return
  // the error number. So errno has to be checked before any other call can change it.
  EXPECT_EQ(Platform::OpenFile(Path("link"), Platform::kOpenRead | Platform::kOpenNoLink), -1);
  EXPECT_EQ(errno, ELOOP);
  EXPECT_EQ(Platform::RemoveFile(Path("link")), 0);
  EXPECT_TRUE(std::filesystem::exists(Path("file"))) << "the link's target stays";
  EXPECT_EQ(Platform::RemoveFile(Path("link")), ENOENT);

  EXPECT_EQ(Platform::MakeFolder(Path("folder"), 0700), 0);
  EXPECT_EQ(Platform::MakeFolder(Path("folder"), 0700), EEXIST);
  EXPECT_EQ(Platform::SyncFolder(Path("folder")), 0);
  EXPECT_EQ(Platform::SyncFolder(Path("missing")), ENOENT);
  // A name without a slash lies in the current folder, and one whose only slash is the first
  // character lies in the root, not in an empty path.
  EXPECT_EQ(Platform::FolderOf("name"), ".");
  EXPECT_EQ(Platform::FolderOf("/name"), "/");
  EXPECT_EQ(Platform::FolderOf(Path("name")), root_);
}

TEST_F(FilePrimitivesTest, ReadsAndWritesAtTheFilesOwnPosition) {
  // A file opened with kOpenWrite can also be read and keeps its contents, as the next steps need
  // both.
  const TSysHandleRAII file(Platform::OpenFile(Path("file"), Platform::kOpenWrite));
  ASSERT_GE(file.Handle(), 0);
  char head[6] = {};
  EXPECT_EQ(Platform::ReadAtPosition(file.Handle(), head, 6), 6u);
  EXPECT_EQ(std::string(head, 6), "twelve");
  EXPECT_EQ(Platform::BytesAfterPosition(file.Handle()), 6u);
  // Written from position 6, the 15 bytes replace the last six with the same text and lengthen the
  // file to 6 + 15 = 21 bytes.
  EXPECT_EQ(Platform::WriteAtPosition(file.Handle(), " bytes and more", 15), 0);
  EXPECT_EQ(Platform::BytesAfterPosition(file.Handle()), 0u);
  char rest[32] = {};
  EXPECT_EQ(Platform::ReadAvailable(file.Handle(), rest, sizeof rest), 0u) << "the end";
  // ReadFully takes its own offset, here 0, so it reads the whole file although the position
  // stands at the end. Asking for 22 bytes below is one more than there are.
  EXPECT_EQ(Platform::ReadFully(file.Handle(), rest, 21, 0), 0);
  EXPECT_EQ(std::string(rest, 21), "twelve bytes and more");
  EXPECT_EQ(Platform::ReadFully(file.Handle(), rest, 22, 0), ENODATA) << "a short read is a failure";
  EXPECT_EQ(Platform::SyncFile(file.Handle()), 0);
}

TEST_F(FilePrimitivesTest, AnAllocatedFileTreatsAnExistingOneAsAsked) {
  using Platform::ExistingFile;
  constexpr uint64_t kSize = 3 * 4096;
  // 2^62 bytes, far more than a disk can provide, so that the allocation fails after the question
  // of the existing file is settled.
  constexpr uint64_t kTooLarge = uint64_t{1} << 62;
  // An error of -1 stands for any failure, since the number for an impossible size may differ
  // between file systems. size_after counts only where the file remains.
  struct Case {
    ExistingFile existing;
    uint64_t size;
    int error;
    bool remains;
    uintmax_t size_after;
  };
  const Case cases[] = {
      {ExistingFile::Refuse, kSize, EEXIST, true, 12},  // "twelve bytes" untouched
      {ExistingFile::Replace, kSize, 0, true, kSize},
      {ExistingFile::Replace, kTooLarge, -1, false, 0},
      {ExistingFile::ReplaceKeepingOnFailure, kTooLarge, -1, true, 0},
  };
  for (const Case& c : cases) {
    // Written anew for each case, because the one before may have left the file resized, emptied
    // or removed.
    std::ofstream(Path("existing"), std::ios::binary | std::ios::trunc) << "twelve bytes";
    const int error = Platform::CreateAllocatedFile(Path("existing"), c.size, c.existing, 0);
    if (c.error >= 0) {
      EXPECT_EQ(error, c.error) << int(c.existing);
    } else {
      EXPECT_NE(error, 0) << int(c.existing);
    }
    // Stops the test on a mismatch, as file_size throws for a file that is missing.
    ASSERT_EQ(std::filesystem::exists(Path("existing")), c.remains) << int(c.existing);
    if (c.remains) {
      EXPECT_EQ(std::filesystem::file_size(Path("existing")), c.size_after) << int(c.existing);
    }
  }
  // A new file that cannot be allocated is not left behind, whatever the mode; a link is never
  // followed.
  for (ExistingFile existing : {ExistingFile::Refuse, ExistingFile::Replace, ExistingFile::ReplaceKeepingOnFailure}) {
    EXPECT_NE(Platform::CreateAllocatedFile(Path("new"), kTooLarge, existing, 0), 0);
    EXPECT_FALSE(std::filesystem::exists(Path("new")));
    EXPECT_NE(Platform::CreateAllocatedFile(Path("link"), kSize, existing, 0), 0);
    // Still 12 bytes: the refused call neither resized nor emptied the file behind the link.
    EXPECT_EQ(std::filesystem::file_size(Path("file")), 12u);
  }
  EXPECT_EQ(Platform::CreateAllocatedFile(Path("new"), kSize, ExistingFile::Refuse, 0), 0);
  EXPECT_EQ(std::filesystem::file_size(Path("new")), kSize);
}

TEST(PrivateMapping, PagesArriveZeroFilledAndWritable) {
  // Not a whole number of 4096-byte pages: the last byte, at index 12292, lies in a fourth page
  // and must be writable too.
  constexpr size_t kBytes = 3 * 4096 + 5;
  auto* pages = static_cast<unsigned char*>(Platform::MapPrivatePages(kBytes));
  ASSERT_NE(pages, nullptr);
  for (size_t i = 0; i < kBytes; ++i) ASSERT_EQ(pages[i], 0) << i;
  std::memset(pages, 0xA5, kBytes);
  EXPECT_EQ(pages[kBytes - 1], 0xA5);
  Platform::UnmapPrivatePages(pages, kBytes);
  EXPECT_EQ(Platform::MapPrivatePages(0), nullptr);
}

TEST(PrivateMapping, ALargeMappingStartsOnALargePageAndHoldsEveryByteAskedFor) {
  // One large page exactly, then a size that ends on neither a large nor a small page boundary, so
  // the tail beyond the last full page is covered as well.
  for (const size_t bytes : {Platform::kLargePageBytes, 2 * Platform::kLargePageBytes + 4096 + 7}) {
    auto* pages = static_cast<unsigned char*>(Platform::MapPrivatePages(bytes));
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(pages) % Platform::kLargePageBytes, 0U) << bytes;
    EXPECT_EQ(std::count(pages, pages + bytes, 0), static_cast<std::ptrdiff_t>(bytes)) << bytes;
    std::memset(pages, 0xA5, bytes);
    EXPECT_EQ(pages[bytes - 1], 0xA5);
    Platform::UnmapPrivatePages(pages, bytes);
  }
}

TEST(WallClock, AnOverrideStandsUntilItIsCleared) {
  Platform::SetWallClockOverride(86400);
  EXPECT_EQ(Platform::WallClockSeconds(), 86400);
  // The override holds for the whole process, so it has to be cleared here or later tests would
  // read 1970.
  Platform::SetWallClockOverride(std::nullopt);
  const int64_t now = Platform::WallClockSeconds();
  EXPECT_GT(now, 1'600'000'000) << "the system's clock again";

  ::setenv("TZ", "UTC", 1);
  ::tzset();
  // One day and one hour after the epoch is 01:00 on 2 January 1970. With the zone set to UTC the
  // fields do not depend on the host, and tm_year counts from 1900, which gives 70.
  const std::optional<std::tm> day = Platform::LocalCalendarTime(86400 + 3600);
  ASSERT_TRUE(day.has_value());
  EXPECT_EQ(day->tm_year, 70);
  EXPECT_EQ(day->tm_mday, 2);
  EXPECT_EQ(day->tm_hour, 1);
}

}  // namespace
