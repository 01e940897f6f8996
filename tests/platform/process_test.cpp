// What the application process sets up for itself: the instance locks, core dumps off and quit
// signals turned into requests on a pipe.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/process/instance_lock.h"
#include "platform/process/process_hardening.h"
#include "platform/process/quit_signals.h"

namespace {

using Platform::LockOutcome;

// Runs the body in a child process and answers its exit code.
template <typename Body>
int InChild(Body body) {
  // The child leaves through _exit, so it runs no exit handlers and flushes no output buffers
  // copied from the parent. An expectation that failed inside the body would be lost with the
  // child: only the low eight bits of its answer come back.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child ended by a signal gives -1, which no exit code from 0 to 255 can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the six X's in place, so the pattern has to be a
    // writable string and is copied to folder_ only afterwards.
    std::string pattern = ::testing::TempDir() + "kelvane-locks-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string folder_;
};

TEST_F(InstanceLockTest, ASecondTakerInThisProcessOrAnotherFindsTheLockHeld) {
  const std::string path = folder_ + "/some.lock";
  // The outcome travels home as the exit code. This child must have ended before the parent tries,
  // which InChild ensures by waiting for it.
  EXPECT_EQ(InChild([&] { return static_cast<int>(Platform::TakeLockFile(path).outcome); }),
            static_cast<int>(LockOutcome::Acquired))
      << "a lock ends with its process";
  // The result is discarded at once, yet the next two attempts must find the lock held: destroying
  // an InstanceLock does not release it.
  EXPECT_EQ(Platform::TakeLockFile(path).outcome, LockOutcome::Acquired);
  EXPECT_EQ(Platform::TakeLockFile(path).outcome, LockOutcome::HeldElsewhere);
  EXPECT_EQ(InChild([&] { return static_cast<int>(Platform::TakeLockFile(path).outcome); }),
            static_cast<int>(LockOutcome::HeldElsewhere));
  // The exact mode is 0644, so other users may read the lock file but not write it.
  EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                std::filesystem::perms::group_read | std::filesystem::perms::others_read);
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeIsAFailureWithItsReason) {
  // The first path lacks its parent folder and the second is itself a folder, so neither can be
  // opened as a lock file.
  for (const std::string& path : {folder_ + "/missing/folder.lock", folder_}) {
    const Platform::InstanceLock lock = Platform::TakeLockFile(path);
    EXPECT_EQ(lock.outcome, LockOutcome::Failed) << path;
    EXPECT_NE(lock.error.find(path), std::string::npos) << lock.error;
  }
  // The link's target does not exist. Opening through the link with creation would make it, so
  // Failed shows that links are not followed.
  std::filesystem::create_symlink(folder_ + "/elsewhere", folder_ + "/link.lock");
  EXPECT_EQ(Platform::TakeLockFile(folder_ + "/link.lock").outcome, LockOutcome::Failed);
}

TEST_F(InstanceLockTest, TheApplicationLockLivesInTheUsersRuntimeFolder) {
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  // The value is copied before setenv, which may invalidate the pointer from getenv. Afterwards
  // saved serves only as a flag for whether the variable was set.
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  const Platform::InstanceLock first = Platform::TakeApplicationLock();
  const Platform::InstanceLock second = Platform::TakeApplicationLock();
  if (saved)
    ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
  EXPECT_EQ(first.outcome, LockOutcome::Acquired) << first.error;
  EXPECT_EQ(first.path, folder_ + "/KelvaneAppMutex.lock");
  EXPECT_EQ(second.outcome, LockOutcome::HeldElsewhere);
}

TEST_F(InstanceLockTest, TheDeviceLockNamesTheSerialInHex) {
  // Two hex digits stand for each character: 0 is 30, A is 41, the slash 2f and the backslash 5c.
  // A separator in a serial thus never reaches the file name.
  EXPECT_EQ(Platform::DeviceLockFileName(u"0A/\\"), "kelvane-Global-30412f5c.lock");
  // At two digits each, 150 characters would need 300, above the usual limit of 255 for a file
  // name. The name has to be shortened, yet serials differing in their last character must still
  // get different names.
  const std::u16string longSerial(150, u'7');
  std::u16string otherLong = longSerial;
  otherLong.back() = u'8';
  EXPECT_NE(Platform::DeviceLockFileName(longSerial), Platform::DeviceLockFileName(otherLong));
  EXPECT_LT(Platform::DeviceLockFileName(longSerial).size(), 255u);

  // The process number keeps parallel runs from contending for one lock. TakeDeviceLock is given
  // no folder, so the file is removed by hand at the end rather than by TearDown.
  const std::string pid = std::to_string(::getpid());
  const std::u16string unique = u"kelvane-test-" + std::u16string(pid.begin(), pid.end());
  const Platform::InstanceLock lock = Platform::TakeDeviceLock(unique);
  ASSERT_EQ(lock.outcome, LockOutcome::Acquired) << lock.error;
  EXPECT_EQ(Platform::TakeDeviceLock(unique).outcome, LockOutcome::HeldElsewhere);
  EXPECT_EQ(std::filesystem::path(lock.path).filename(), Platform::DeviceLockFileName(unique));
  std::filesystem::remove(lock.path);
}

TEST(ProcessHardening, CoreDumpsAreOffAndTheProcessIsNotDumpable) {
  // The settings hold for a whole process, so a child takes them on and the test program keeps its
  // own.
  EXPECT_EQ(InChild([] { return Platform::DisableCoreDumps() == 0 && Platform::CoreDumpsDisabled() ? 0 : 1; }), 0);
}

TEST(QuitSignals, EachSignalBecomesItsRequestInOrder) {
  const int fd = Platform::InstallQuitSignals();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Platform::InstallQuitSignals(), fd);
  // An empty pipe must answer None at once; a blocking read would hang the test here.
  EXPECT_EQ(Platform::ReadQuitRequest(), Platform::QuitRequest::None);
  // raise returns after the handler has run, so the requests lie in the pipe in this order.
  // SIGUSR1 comes second to show that its different request keeps its place.
  for (int number : {SIGTERM, SIGUSR1, SIGINT, SIGHUP}) ::raise(number);
  pollfd watched{fd, POLLIN, 0};
  ASSERT_EQ(::poll(&watched, 1, 1000), 1);
  EXPECT_EQ(Platform::ReadQuitRequest(), Platform::QuitRequest::CancelThenClose);
  EXPECT_EQ(Platform::ReadQuitRequest(), Platform::QuitRequest::EndAtOnce);
  EXPECT_EQ(Platform::ReadQuitRequest(), Platform::QuitRequest::CancelThenClose);
  EXPECT_EQ(Platform::ReadQuitRequest(), Platform::QuitRequest::CancelThenClose);
  EXPECT_EQ(Platform::ReadQuitRequest(), Platform::QuitRequest::None);
}

}  // namespace
