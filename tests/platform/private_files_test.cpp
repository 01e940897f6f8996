// The private temporary folder, the making of private folders, and the test whether another
// program still holds a file open.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_holders.h"
#include "platform/private_folder.h"
#include "platform/raii.h"

namespace {

// The permission bits of the path itself: lstat does not follow a link. The mask keeps the setuid,
// setgid and sticky bits, so comparing with 0700 also rules these out. A path that cannot be read
// fails the test and gives 0.
mode_t ModeOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// Gives each test its own folder and puts back the two environment variables that the tests
// redirect, so that later tests in the process see the original values.
class PrivateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = ::testing::TempDir() + "kelvane-private-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    // A variable that is not set is remembered as nullopt, so that TearDown unsets it again
    // instead of leaving it empty.
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
      if (const char* value = std::getenv(name))
        saved_.emplace_back(name, std::string(value));
      else
        saved_.emplace_back(name, std::nullopt);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value)
        ::setenv(name, value->c_str(), 1);
      else
        ::unsetenv(name);
    }
    // With an error code a failed removal is ignored instead of thrown out of TearDown.
    std::error_code error;
    std::filesystem::remove_all(root_, error);
  }

  std::string Path(const std::string& name) const { return root_ + "/" + name; }

  std::string root_;
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(PrivateFilesTest, PrivateTempFolderLiesInTheRuntimeFolderOrElseInTheTemporaryFolder) {
  ::mkdir(Path("runtime").c_str(), 0700);
  ::setenv("XDG_RUNTIME_DIR", Path("runtime").c_str(), 1);
  EXPECT_EQ(Platform::PrivateTempFolder(), Path("runtime/kelvane"));
  EXPECT_EQ(ModeOf(Path("runtime/kelvane")), 0700u);
  EXPECT_EQ(Platform::PrivateTempFolder(), Path("runtime/kelvane")) << "found again";

  ::setenv("XDG_RUNTIME_DIR", Path("missing").c_str(), 1);
  ::setenv("TMPDIR", root_.c_str(), 1);
  // The runtime folder does not exist, so the temporary folder is used. As users may share that
  // one, the name carries the effective user id: user 1000 gets kelvane-1000.
  const std::string expected = Path("kelvane-" + std::to_string(::geteuid()));
  EXPECT_EQ(Platform::PrivateTempFolder(), expected);
  EXPECT_EQ(ModeOf(expected), 0700u);
}

TEST_F(PrivateFilesTest, PrivateTempFolderIsClosedToOthersAndNeverALink) {
  ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  ::mkdir(Path("kelvane").c_str(), 0755);
  ::chmod(Path("kelvane").c_str(), 0755);
  // The chmod above sets 0755 whatever the umask took from mkdir, so the 0700 found next can only
  // come from this call.
  EXPECT_EQ(Platform::PrivateTempFolder(), Path("kelvane"));
  EXPECT_EQ(ModeOf(Path("kelvane")), 0700u);

  // The name has to be free before the link can take it.
  std::filesystem::remove(Path("kelvane"));
  ::mkdir(Path("elsewhere").c_str(), 0755);
  ::symlink(Path("elsewhere").c_str(), Path("kelvane").c_str());
  // Cleared so that EACCES below is known to come from the call under test.
  errno = 0;
  EXPECT_EQ(Platform::PrivateTempFolder(), std::nullopt);
  EXPECT_EQ(errno, EACCES);
  EXPECT_EQ(ModeOf(Path("elsewhere")), 0755u) << "the link's target is not touched";
}

TEST_F(PrivateFilesTest, PrivateTempFolderOfAnotherUserIsRefused) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  ::setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
  ::mkdir(Path("kelvane").c_str(), 0700);
  // Must succeed, or the folder would still belong to the caller and would rightly be accepted.
  ASSERT_EQ(::chown(Path("kelvane").c_str(), 4321, 4321), 0);
  errno = 0;
  EXPECT_EQ(Platform::PrivateTempFolder(), std::nullopt);
  EXPECT_EQ(errno, EACCES);
}

TEST_F(PrivateFilesTest, MakeFoldersMakesEveryMissingFolderForTheOwnerOnly) {
  ::mkdir(Path("device").c_str(), 0755);
  // Two levels are missing and the path ends in a slash; the same path without the slash is
  // accepted again below, when nothing is left to make.
  EXPECT_EQ(Platform::MakeFolders(Path("device/Kelvane/temp/")), 0);
  EXPECT_EQ(ModeOf(Path("device/Kelvane")), 0700u);
  EXPECT_EQ(ModeOf(Path("device/Kelvane/temp")), 0700u);
  EXPECT_EQ(ModeOf(Path("device")), 0755u) << "an existing folder stays as it is";
  EXPECT_EQ(Platform::MakeFolders(Path("device/Kelvane/temp")), 0);

  std::ofstream(Path("file")) << "x";
  // A regular file at the end of the path is an error too, and is told apart from a folder that
  // already exists, which gives 0.
  EXPECT_EQ(Platform::MakeFolders(Path("file")), ENOTDIR);
  EXPECT_EQ(Platform::MakeFolders(Path("file/below")), ENOTDIR);
}

TEST_F(PrivateFilesTest, FileIsHeldWhileAnotherOpenFileOfItExists) {
  const std::string file = Path("copy.txt");
  // The stream is a temporary that closes at the end of the statement, so the writer does not
  // count as a holder.
  std::ofstream(file) << "clear text";
  EXPECT_EQ(Platform::CheckFileNotHeld(file), 0);
  EXPECT_FALSE(Platform::IsOpenByAnyProcess(file));
  {
    // Held by this very process, which counts like any other; the end of the block closes it.
    const TSysHandleRAII reader(::open(file.c_str(), O_RDONLY));
    EXPECT_EQ(Platform::CheckFileNotHeld(file), EBUSY);
    EXPECT_TRUE(Platform::IsOpenByAnyProcess(file));
  }
  EXPECT_EQ(Platform::CheckFileNotHeld(file), 0);
  EXPECT_FALSE(Platform::IsOpenByAnyProcess(file));

  // Another process holds it, under a name of its own.
  ASSERT_EQ(::link(file.c_str(), Path("other name").c_str()), 0);
  // The pipe makes the parent wait until the child has tried to open the file; without it the
  // checks could run too early.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // Opened through a second hard link, so the holder can be found only by the file's identity
    // and not by comparing paths. The child then sleeps until it is killed, and never returns into
    // the test runner.
    const int held = ::open(Path("other name").c_str(), O_RDONLY);
    char answer = held >= 0 ? 'y' : 'n';
    (void)!::write(ready[1], &answer, 1);
    ::pause();
    ::_exit(0);
  }
  char answer = 0;
  ASSERT_EQ(::read(ready[0], &answer, 1), 1);
  EXPECT_EQ(answer, 'y');
  EXPECT_EQ(Platform::CheckFileNotHeld(file), EBUSY);
  EXPECT_TRUE(Platform::IsOpenByAnyProcess(file));
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  // waitpid has returned, so the child is gone and the kernel has closed its files; checking
  // straight after the kill could still find the file held.
  EXPECT_EQ(Platform::CheckFileNotHeld(file), 0);

  EXPECT_EQ(Platform::CheckFileNotHeld(Path("missing.txt")), ENOENT);
  ::symlink(file.c_str(), Path("link.txt").c_str());
  EXPECT_NE(Platform::CheckFileNotHeld(Path("link.txt")), 0) << "a link is never followed";
}

}  // namespace
