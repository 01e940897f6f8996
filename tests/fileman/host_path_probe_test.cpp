// The look-up of a target's name on its own thread: the answer is always the one for the last
// name begun, never a stale one for a name looked at before it, also when the names follow each
// other faster than the look-ups end.
#include "fileman/host_path_probe.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fileman/support/host_folder.h"

namespace {

using namespace FileManTesting;

TEST(HostPathProbe, AnswersForTheLastNameBegun) {
  THostFolder host;
  WriteHostFile(host / "there", Pattern(1));
  std::filesystem::create_directory(host / "folder");
  const QString there = QString::fromStdString(host / "there");
  const QString folder = QString::fromStdString(host / "folder");
  const QString missing = QString::fromStdString(host / "missing");

  THostPathProbe probe;
  EXPECT_FALSE(probe.Exists());  // nothing begun
  for (int round = 0; round < 200; ++round) {
    probe.Begin(round % 2 ? missing : folder);
    probe.Begin(there);
    EXPECT_TRUE(probe.Exists()) << round;
    probe.Begin(round % 2 ? there : folder);
    probe.Begin(missing);
    EXPECT_FALSE(probe.Exists()) << round;
    EXPECT_FALSE(probe.Exists()) << round;  // asked twice, the same answer
  }
  probe.Begin(folder);
  EXPECT_TRUE(probe.Exists());  // a folder is there too
  probe.Begin(missing);  // left unasked: the probe still ends cleanly
}

}  // namespace
