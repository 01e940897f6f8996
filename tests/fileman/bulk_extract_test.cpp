// A bulk extract finishes its files on sync threads while it reads the next ones from the safe:
// over a real safe and a real host folder, whatever ends the run (a commit that fails behind the
// steps, a full disk, a cancel) leaves only complete files under their names and no staging file,
// and reports what a run of one file at a time reported.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/efilesystem.h"
#include "fileman/support/host_ops_fixture.h"

namespace {

using namespace FileManTesting;

constexpr uint64_t kChunk = 4 * 1024 * 1024;
constexpr int kFiles = 24;

// Sizes that take every way to the disk: empty, within a block, through memory up to its limit,
// and through the staging file written behind the reads, with an uneven tail.
uint64_t SizeOf(int file) {
  static constexpr uint64_t kSizes[] = {0, 1, 4096, 70000, 1 << 20, (1 << 20) + 1, 3000, kChunk + 4097};
  return kSizes[file % std::size(kSizes)];
}

class BulkExtractTest : public HostOpsTest {
 protected:
  void SetUp() override {
    HostOpsTest::SetUp();
    Engine().MakeDir(u"/d");
    for (int file = 0; file < kFiles; ++file) PutSafeBytes(SafePath(file), Pattern(SizeOf(file), 100 + file));
  }

  static std::string Name(int file) { return "f" + std::to_string(100 + file) + ".bin"; }
  static WideString SafePath(int file) { return u"/d/" + QString::fromStdString(Name(file)).toStdU16String(); }
  std::string HostPath(int file) const { return host / ("d/" + Name(file)); }
  bool ReportIsFor(const TFileReport& report, int file) const {
    return report.text == "/d/" + Name(file) + " to " + HostPath(file);
  }
  std::string ExtractError(int file, const std::string& message) const {
    return "Error while Extracting /d/" + Name(file) + " to " + HostPath(file) + "\n" + message;
  }

  // The files of the folder on the host: each regular one must hold its source's bytes whole,
  // and no staging file may be left. Returns the indexes of the regular files, in order.
  std::vector<int> CompleteFiles() const {
    std::vector<int> files;
    for (const std::string& name : HostNames(host / "d")) {
      EXPECT_FALSE(name.starts_with(".kelvane-staging")) << name;
      if (!std::filesystem::is_regular_file(host / ("d/" + name))) continue;
      const int file = std::stoi(name.substr(1)) - 100;
      EXPECT_EQ(ReadHostFile(host / ("d/" + name)), Pattern(SizeOf(file), 100 + file)) << name;
      files.push_back(file);
    }
    return files;
  }
};

TEST_F(BulkExtractTest, EveryFileArrivesWhole) {
  fileMan->ExtractItems({QStringLiteral("/d")}, host.Q());
  EXPECT_TRUE(prompt.Asked().empty());
  std::vector<int> all(kFiles);
  for (int file = 0; file < kFiles; ++file) all[file] = file;
  EXPECT_EQ(CompleteFiles(), all);
}

// From a safe just mounted, the files after each step are read ahead (those small enough, as
// far as the safe's cache holds them) while the step writes its own: every one arrives whole.
TEST_F(BulkExtractTest, EveryFileArrivesWholeFromASafeReadCold) {
  Remount();
  fileMan->ExtractItems({QStringLiteral("/d")}, host.Q());
  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(CompleteFiles().size(), static_cast<size_t>(kFiles));
}

// The name of a file is taken by a folder while its bytes are read, after the question whether
// it exists: its commit fails on a sync thread. The box names that file, the run stops, and
// every file already written behind it either takes its place whole or goes.
TEST_F(BulkExtractTest, CommitThatFailsBehindTheStepsIsReportedAndLeavesOnlyCompleteFiles) {
  constexpr int kTaken = 10;
  cancelAt = [this](const TFileReport& report) {
    if (ReportIsFor(report, kTaken) && !std::filesystem::exists(HostPath(kTaken)))
      std::filesystem::create_directory(HostPath(kTaken));
    return false;
  };
  prompt.Answer({TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/d")}, host.Q());

  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ExtractError(kTaken, "Is a directory")}));
  EXPECT_TRUE(std::filesystem::is_directory(HostPath(kTaken)));
  const std::vector<int> files = CompleteFiles();
  for (int file = 0; file < kTaken; ++file) EXPECT_TRUE(std::find(files.begin(), files.end(), file) != files.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting Files", "end"}));
}

// The disk fills up while files wait for their syncs: one box, for a file that did not fit, as
// when the files went one at a time, and no partial file stays.
TEST_F(BulkExtractTest, FullDiskIsReportedOnceAndLeavesOnlyCompleteFiles) {
  const TSmallDisk disk(3 << 20);
  if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
  prompt.Answer({TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/d")}, disk.Folder().Q());

  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0].starts_with("Error while Extracting /d/f1")) << boxes[0];
  EXPECT_TRUE(boxes[0].ends_with("\nNo space left on device")) << boxes[0];
  for (const std::string& name : HostNames(disk.Folder() / "d")) {
    EXPECT_FALSE(name.starts_with(".kelvane-staging")) << name;
    const int file = std::stoi(name.substr(1)) - 100;
    EXPECT_EQ(ReadHostFile(disk.Folder() / ("d/" + name)), Pattern(SizeOf(file), 100 + file)) << name;
  }
}

// A cancel in the middle of a file: that file is not written, every file before it is there
// whole, and none after it.
TEST_F(BulkExtractTest, CancelLeavesTheFilesBeforeItWhole) {
  constexpr int kCancelled = kFiles - 1;  // a large one, cancelled after its first chunk
  ASSERT_GT(SizeOf(kCancelled), kChunk);
  cancelAt = [this](const TFileReport& report) { return ReportIsFor(report, kCancelled); };
  prompt.Answer({TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/d")}, host.Q());

  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ExtractError(kCancelled, "Operation has been cancelled!")}));
  std::vector<int> before(kCancelled);
  for (int file = 0; file < kCancelled; ++file) before[file] = file;
  EXPECT_EQ(CompleteFiles(), before);
}

// A second item of the same name on the host asks whether to overwrite the first, whose file may
// still be waiting for its sync, and the answer decides as it does for a file long there.
TEST_F(BulkExtractTest, SameNameTwiceAsksAboutTheFirstOne) {
  Engine().MakeDir(u"/e");
  PutSafeBytes(u"/e/f100.bin", Pattern(300, 7));
  prompt.Answer({TPromptButton::Yes});
  fileMan->ExtractItems({QStringLiteral("/d/f100.bin"), QStringLiteral("/e/f100.bin")}, host.Q());
  ASSERT_EQ(prompt.Asked().size(), 1u);
  EXPECT_EQ(ReadHostFile(host / "f100.bin"), Pattern(300, 7));
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"f100.bin"}));
}

// Targets that are there already, one for a file read whole into memory and one for a file
// written behind its reads: each is asked about, and with No keeps its old bytes, and its file
// is neither reported nor logged, while the names around them are looked up and extracted.
TEST_F(BulkExtractTest, ExistingTargetsAreAskedAboutBeforeTheirFilesAreReportedOrLogged) {
  constexpr int kInMemory = 3, kWrittenBehind = 7;
  ASSERT_LT(SizeOf(kInMemory), uint64_t{1} << 20);
  ASSERT_GT(SizeOf(kWrittenBehind), kChunk);
  std::filesystem::create_directories(host / "d");
  const std::vector<uint8_t> old = Pattern(10, 55);
  for (const int file : {kInMemory, kWrittenBehind}) WriteHostFile(HostPath(file), old);
  prompt.Answer({TPromptButton::No, TPromptButton::No});
  fileMan->ExtractItems({QStringLiteral("/d")}, host.Q());

  EXPECT_EQ(prompt.Asked().size(), 2u);
  for (int file = 0; file < kFiles; ++file) {
    const bool kept = file == kInMemory || file == kWrittenBehind;
    EXPECT_EQ(ReadHostFile(HostPath(file)), kept ? old : Pattern(SizeOf(file), 100 + file)) << file;
    const bool reported = std::any_of(fileReports.begin(), fileReports.end(),
                                      [&](const TFileReport& report) { return ReportIsFor(report, file); });
    EXPECT_EQ(reported, !kept && SizeOf(file) > 0) << file;
  }
  const std::vector<TAuditRecord> records = AuditRecords();
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const TAuditRecord& record) { return record.operation == loExtract; }),
            kFiles - 2);
  for (const TAuditRecord& record : records) {
    EXPECT_FALSE(record.source.ends_with(QString::fromStdString(Name(kInMemory)).toStdU16String()));
    EXPECT_FALSE(record.source.ends_with(QString::fromStdString(Name(kWrittenBehind)).toStdU16String()));
  }
}

}  // namespace
