// The process-kill test: a child process runs the seeded workload on a container file and is
// killed with SIGKILL at a random moment; the container is mounted again (which replays the
// journal), and must then be whole and hold what the engine promises after a kill: exactly the
// operations up to some point in the order they returned, at least all those a Flush had
// confirmed, and never part of one. Each round goes on from what the previous one left.
//
// KELVANE_KILL_ROUNDS sets the rounds of each test (the longer labelled run sets more).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "consistency_check.h"
#include "engine/efilesystem.h"
#include "engine/superblock_format.h"
#include "engine/winfile_container.h"
#include "kill_workload.h"
#include "prefix_check.h"
#include "tree_model.h"

extern char** environ;

namespace EFS::Testing {
namespace {

constexpr uint64_t kBlocks = 3000;
constexpr int kDefaultRounds = 50;
// Kills land from the child's start, through its mount, into its workload. Three rounds in
// four count the delay from the child's mount, so that on a busy machine, where the child may
// take longer than the delay to start, most kills still meet a mounted file system.
constexpr std::chrono::milliseconds kLatestKill{300};
constexpr std::chrono::seconds kLongestStart{60};

int Rounds() {
  const char* rounds = std::getenv("KELVANE_KILL_ROUNDS");
  return rounds ? std::atoi(rounds) : kDefaultRounds;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path) {
  const std::string text = ReadText(path);
  return std::vector<uint8_t>(text.begin(), text.end());
}

// What the child's log says it got done.
struct TChildLog {
  bool Mounted = false;
  size_t Done = 0;       // operations that returned
  size_t Confirmed = 0;  // operations a Flush confirmed
};

TChildLog ParseLog(const std::string& text) {
  TChildLog log;
  std::istringstream lines(text);
  std::string kind;
  size_t index = 0;
  while (lines >> kind) {
    if (kind == "M") {
      log.Mounted = true;
    } else if (lines >> index) {
      (kind == "D" ? log.Done : log.Confirmed) = index + 1;
    }
  }
  return log;
}

class TMountedFile {
 public:
  explicit TMountedFile(const std::filesystem::path& path) {
    container_.Mount(IContainer::kModeReadWrite, Platform::FromUtf8(path.string()));
    fs_.SetBlockManagerSettings(KillWorkloadSettings());
    fs_.Init();
  }
  ~TMountedFile() {
    fs_.Unmount();
    container_.Close();
  }
  void Format() { fs_.Format(&container_, 4096, KillPassphraseBytes(), KillPassphraseLength()); }
  // Whether the journal was replayed.
  bool Mount() {
    try {
      fs_.Mount(&container_, KillPassphraseBytes(), KillPassphraseLength());
      return false;
    } catch (const TEFilesystem::RecoverErr& notice) {
      EXPECT_EQ(notice.Message, FilesystemErrors::kRecovered);
      return true;
    }
  }
  TEFilesystem& Fs() { return fs_; }

 private:
  TWinfileContainer container_;
  TEFilesystem fs_;
};

class ProcessKill : public ::testing::TestWithParam<uint64_t> {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::path(::testing::TempDir()) /
              ("kelvane_kill_" + std::to_string(::getpid()) + "_" + std::to_string(GetParam()));
    std::filesystem::create_directories(folder_);
    container_ = folder_ / "safe.efs";
    std::filesystem::remove(container_);
    { std::ofstream(container_, std::ios::binary); }
    std::filesystem::resize_file(container_, kBlocks * 4096);
    TMountedFile file(container_);
    file.Format();
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Starts the child on the container and kills it after the delay, counted from its mount when
  // afterMount; false when it ended by itself (its error is then reported).
  bool RunAndKill(uint64_t seed, std::chrono::microseconds delay, bool afterMount) {
    const std::string log = (folder_ / "log").string();
    const std::string errors = (folder_ / "errors").string();
    // A child killed before it opens its log has done nothing.
    std::filesystem::remove(log);
    const std::string seedText = std::to_string(seed);
    const std::string containerText = container_.string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    char* argv[] = {const_cast<char*>(KELVANE_KILL_WORKLOAD), const_cast<char*>(containerText.c_str()),
                    const_cast<char*>(log.c_str()), const_cast<char*>(seedText.c_str()), nullptr};
    pid_t child = 0;
    const int spawned = posix_spawn(&child, KELVANE_KILL_WORKLOAD, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
      ADD_FAILURE() << "cannot start " << KELVANE_KILL_WORKLOAD;
      return false;
    }
    int status = 0;
    bool ended = false;
    if (afterMount) {
      const auto latest = std::chrono::steady_clock::now() + kLongestStart;
      while (!ParseLog(ReadText(log)).Mounted && std::chrono::steady_clock::now() < latest) {
        if (::waitpid(child, &status, WNOHANG) == child) {
          ended = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
    if (!ended) {
      std::this_thread::sleep_for(delay);
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
    }
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return true;
    ADD_FAILURE() << "the workload ended by itself with status " << status << ": " << ReadText(errors);
    return false;
  }

  std::filesystem::path folder_;
  std::filesystem::path container_;
};

TEST_P(ProcessKill, EveryKillLeavesTheOperationsUpToSomePoint) {
  std::mt19937_64 random(GetParam());
  TTreeModel start;
  int kills = 0;
  int replays = 0;
  size_t operations = 0;
  for (int round = 0; round < Rounds(); ++round) {
    const uint64_t seed = GetParam() * 100003 + static_cast<uint64_t>(round);
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<int64_t>(0, std::chrono::microseconds(kLatestKill).count())(random));
    SCOPED_TRACE("round " + std::to_string(round) + ", seed " + std::to_string(seed) + ", killed after " +
                 std::to_string(delay.count()) + " us");
    ASSERT_TRUE(RunAndKill(seed, delay, round % 4 != 0));
    ++kills;
    const TChildLog log = ParseLog(ReadText(folder_ / "log"));
    operations += log.Done;

    TTreeModel recovered;
    {
      TMountedFile file(container_);
      replays += file.Mount();
      ASSERT_TRUE(file.Fs().IsMounted());
      recovered = ReadTree(file.Fs());
    }
    const TConsistencyReport report = CheckConsistency(ReadBytes(container_), kKillPassphrase);
    ASSERT_TRUE(report.Consistent()) << report.Describe();

    // The operation under way when the kill came may have been taken whole.
    const TPrefixMatch match = MatchPrefix(start, seed, log.Confirmed, log.Mounted ? log.Done + 1 : 0, recovered);
    ASSERT_TRUE(match.Found) << log.Done << " operations returned, " << log.Confirmed
                             << " confirmed; none of the states from there matches: " << match.Difference;
    start = std::move(recovered);
  }
  std::cout << "[ FIGURES  ] " << kills << " kills survived, " << replays << " replays, " << operations
            << " operations returned before the kills\n";
  EXPECT_GT(replays, kills / 2);
}

INSTANTIATE_TEST_SUITE_P(Seeds, ProcessKill, ::testing::Values(1, 2, 3, 4));

}  // namespace
}  // namespace EFS::Testing
