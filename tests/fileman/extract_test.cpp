// Extract over a real safe into a real host folder: contents, times and attributes, Secured
// files, the overwrite answers, cancel, and the failures that must leave the disk as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "engine/efilesystem.h"
#include "fileman/support/host_ops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;

constexpr uint64_t kChunk = 4 * 1024 * 1024;

class ExtractTest : public HostOpsTest {
 protected:
  std::string ExtractError(const std::string& source, const std::string& destination, const std::string& message) {
    return "Error while Extracting " + source + " to " + destination + "\n" + message;
  }
};

TEST_F(ExtractTest, ItemsArriveByteForByteWithBackupFolders) {
  const std::vector<uint8_t> big = Pattern(kChunk + 1000, 21), deep = Pattern(7000, 22), top = Pattern(10, 23);
  Engine().MakeDir(u"/x");
  Engine().MakeDir(u"/x/d1");
  Engine().MakeDir(u"/x/d1/d2");
  Engine().MakeDir(u"/x/d1/d2/d3");
  Engine().MakeDir(u"/x/d1/none");
  PutSafeBytes(u"/x/empty.bin", {});
  PutSafeBytes(u"/x/big.bin", big);
  PutSafeBytes(u"/x/d1/d2/d3/deep.txt", deep);
  PutSafeBytes(u"/top.txt", top);

  fileMan->ExtractItems({QStringLiteral("/x"), QStringLiteral("/top.txt"), QStringLiteral("/gone")}, host.Q());

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting Files", "end"}));
  EXPECT_TRUE(ReadHostFile(host / "x/empty.bin").empty());
  EXPECT_EQ(ReadHostFile(host / "x/big.bin"), big);
  EXPECT_EQ(ReadHostFile(host / "x/d1/d2/d3/deep.txt"), deep);
  EXPECT_EQ(ReadHostFile(host / "top.txt"), top);
  EXPECT_TRUE(std::filesystem::is_directory(host / "x/d1/none"));
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"top.txt", "x"}));

  // No report before the first chunk; one after each.
  std::vector<TFileReport> bigReports;
  for (const TFileReport& report : fileReports) {
    if (report.text == "/x/big.bin to " + host / "x/big.bin") bigReports.push_back(report);
  }
  ASSERT_EQ(bigReports.size(), 2u);
  EXPECT_EQ(bigReports[0].done, kChunk);
  EXPECT_EQ(bigReports[1].done, big.size());
  EXPECT_EQ(bigReports[1].total, big.size());

  const std::u16string root = QString::fromStdString(host.Path()).toStdU16String();
  std::vector<TAuditRecord> records = AuditRecords();
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.source < b.source; });
  EXPECT_EQ(records, (std::vector<TAuditRecord>{
                         {loExtract, u"/top.txt", root + u"/top.txt"},
                         {loExtract, u"/x/big.bin", root + u"/x/big.bin"},
                         {loExtract, u"/x/d1/d2/d3/deep.txt", root + u"/x/d1/d2/d3/deep.txt"},
                         {loExtract, u"/x/empty.bin", root + u"/x/empty.bin"},
                     }));
}

TEST_F(ExtractTest, UploadedTreeComesBackTheSame) {
  ASSERT_TRUE(std::filesystem::create_directories(host / "in/deep/deeper/deepest"));
  const std::vector<std::pair<std::string, std::vector<uint8_t>>> files = {
      {"in/empty", {}},
      {"in/large.bin", Pattern(kChunk * 2 + 7, 31)},
      {"in/deep/deeper/deepest/leaf.txt", Pattern(4097, 32)}};
  for (const auto& [name, bytes] : files) WriteHostFile(host / name, bytes);
  fileMan->UploadItems({host.Q("in")});
  ASSERT_TRUE(std::filesystem::create_directory(host / "out"));
  fileMan->ExtractItems({QStringLiteral("/in")}, host.Q("out"));
  for (const auto& [name, bytes] : files) EXPECT_EQ(ReadHostFile(host / ("out/" + name)), bytes) << name;
  EXPECT_TRUE(prompt.Asked().empty());
}

TEST_F(ExtractTest, TimesAndAttributesComeAlongAndSecuredFilesStay) {
  Engine().MakeDir(u"/only-secured");
  PutSafeBytes(u"/plain.txt", Pattern(10), EFS::eaFile, 900000000, 1000000000, 1100000000);
  PutSafeBytes(u"/readonly.txt", Pattern(10), EFS::eaFile | EFS::eaReadOnly | EFS::eaArchive);
  PutSafeBytes(u"/secret.txt", Pattern(10), EFS::eaFile | EFS::eaSecured);
  PutSafeBytes(u"/only-secured/secret.txt", Pattern(10), EFS::eaFile | EFS::eaSecured);
  PutSafeBytes(u"/late.txt", Pattern(10), EFS::eaFile, -1, -1, -1);

  fileMan->ExtractItems({QStringLiteral("/plain.txt"), QStringLiteral("/readonly.txt"), QStringLiteral("/secret.txt"),
                         QStringLiteral("/only-secured"), QStringLiteral("/late.txt")},
                        host.Q());

  const THostTimes plain = HostTimes(host / "plain.txt");
  EXPECT_EQ(plain.access, 1000000000);
  EXPECT_EQ(plain.modification, 1100000000);
  EXPECT_EQ(HostTimes(host / "late.txt").modification, 4294967295);  // a stored -1 is read unsigned
  struct stat status {};
  ASSERT_EQ(::stat((host / "readonly.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0222, 0u);
  ASSERT_EQ(::stat((host / "plain.txt").c_str(), &status), 0);
  EXPECT_NE(status.st_mode & S_IWUSR, 0u);
  EXPECT_EQ(HostNames(host.Path()),
            (std::vector<std::string>{"late.txt", "only-secured", "plain.txt", "readonly.txt"}));
  EXPECT_TRUE(HostNames(host / "only-secured").empty());
  for (const TAuditRecord& record : AuditRecords()) EXPECT_EQ(record.source.find(u"secret"), std::u16string::npos);
  EXPECT_EQ(AuditRecords().size(), 3u);
}

struct TOverwriteCase {
  const char* name;
  std::vector<TPromptButton> answers;
  bool firstReplaced;
  bool secondReplaced;
};

class ExtractOverwrite : public ExtractTest, public ::testing::WithParamInterface<TOverwriteCase> {};

// Each question names the whole path on the disk that would be overwritten.
TEST_P(ExtractOverwrite, AnswersDecideWhichFilesAreReplaced) {
  const TOverwriteCase& c = GetParam();
  const std::vector<uint8_t> oldOne = Pattern(300, 41), oldTwo = Pattern(400, 42);
  const std::vector<uint8_t> newOne = Pattern(3000, 43), newTwo = Pattern(5000, 44);
  WriteHostFile(host / "one.txt", oldOne);
  WriteHostFile(host / "two.txt", oldTwo);
  PutSafeBytes(u"/one.txt", newOne);
  PutSafeBytes(u"/two.txt", newTwo);
  for (TPromptButton answer : c.answers) prompt.Answer({answer});

  fileMan->ExtractItems({QStringLiteral("/one.txt"), QStringLiteral("/two.txt")}, host.Q());

  EXPECT_EQ(ReadHostFile(host / "one.txt"), c.firstReplaced ? newOne : oldOne);
  EXPECT_EQ(ReadHostFile(host / "two.txt"), c.secondReplaced ? newTwo : oldTwo);
  const std::vector<std::string> questions = {
      "File " + host / "one.txt" + " already exists!\nDo you want to overwrite it?",
      "File " + host / "two.txt" + " already exists!\nDo you want to overwrite it?"};
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(questions.begin(), questions.begin() + c.answers.size()));
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"one.txt", "two.txt"}));
  EXPECT_EQ(AuditRecords().size(), size_t{c.firstReplaced} + size_t{c.secondReplaced});
}

INSTANTIATE_TEST_SUITE_P(Answers, ExtractOverwrite,
                         ::testing::Values(TOverwriteCase{"Yes", {TPromptButton::Yes, TPromptButton::Yes}, true, true},
                                           TOverwriteCase{
                                               "NoThenYes", {TPromptButton::No, TPromptButton::Yes}, false, true},
                                           TOverwriteCase{"YesToAll", {TPromptButton::YesToAll}, true, true},
                                           TOverwriteCase{"NoToAll", {TPromptButton::NoToAll}, false, false},
                                           TOverwriteCase{"Cancel", {TPromptButton::Cancel}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A large file goes past the disk's cache where the file system allows it, and through the cache
// where it does not (an older kernel's tmpfs): either way it arrives byte for byte, its tail not a
// whole number of disk blocks, over an old version of it.
TEST_F(ExtractTest, LargeFileWithAnUnevenTailArrivesByteForByteOnEveryDisk) {
  const std::vector<uint8_t> large = Pattern(2 * kChunk + 3 * 4096 + 123, 41);
  PutSafeBytes(u"/large.bin", large);
  size_t overwrites = 0;
  for (const std::string& parent : {std::string(), std::string("/dev/shm")}) {
    if (!parent.empty() && ::access(parent.c_str(), W_OK) != 0) continue;
    ++overwrites;
    const THostFolder folder(parent);
    WriteHostFile(folder / "large.bin", Pattern(5000, 42));
    prompt.Answer({TPromptButton::Yes});
    fileMan->ExtractItems({QStringLiteral("/large.bin")}, folder.Q());
    EXPECT_EQ(ReadHostFile(folder / "large.bin"), large) << parent;
    EXPECT_EQ(HostNames(folder.Path()), (std::vector<std::string>{"large.bin"})) << parent;
  }
  // Only the questions whether to overwrite, no failure.
  EXPECT_EQ(prompt.Asked().size(), overwrites);
}

TEST_F(ExtractTest, CancelAtAChunkLeavesTheOldFileOrNothing) {
  const std::vector<uint8_t> old = Pattern(500, 51);
  WriteHostFile(host / "big.bin", old);
  PutSafeBytes(u"/big.bin", Pattern(2 * kChunk + 3, 52));
  PutSafeBytes(u"/new.bin", Pattern(2 * kChunk + 3, 53));
  cancelAt = [](const TFileReport& report) { return report.done == kChunk; };
  prompt.Answer({TPromptButton::Yes, TPromptButton::OK, TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/big.bin")}, host.Q());
  fileMan->ExtractItems({QStringLiteral("/new.bin")}, host.Q());

  EXPECT_EQ(ReadHostFile(host / "big.bin"), old);
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"big.bin"}));
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], ExtractError("/big.bin", host / "big.bin", "Operation has been cancelled!"));
  EXPECT_EQ(boxes[2], ExtractError("/new.bin", host / "new.bin", "Operation has been cancelled!"));
}

// A failure that is neither the file manager's nor the engine's, here raised by a progress
// handler half way through a file: "Unhandled Exception", no partial file, the run ends.
TEST_F(ExtractTest, ForeignFailureShowsUnhandledException) {
  PutSafeBytes(u"/big.bin", Pattern(2 * kChunk, 54));
  PutSafeBytes(u"/later.txt", Pattern(10, 55));
  cancelAt = [](const TFileReport& report) {
    if (report.text.starts_with("/big.bin to ")) throw std::runtime_error("handler failed");
    return false;
  };
  prompt.Answer({TPromptButton::OK});

  fileMan->ExtractItems({QStringLiteral("/big.bin"), QStringLiteral("/later.txt")}, host.Q());

  ASSERT_EQ(prompt.Asked().size(), 1u);
  EXPECT_EQ(prompt.Asked()[0].text, QStringLiteral("Unhandled Exception"));
  EXPECT_EQ(prompt.Asked()[0].type, TPromptType::Information);
  EXPECT_EQ(prompt.Asked()[0].buttons, TPromptButtons(TPromptButton::OK));
  EXPECT_EQ(prompt.Asked()[0].helpContext, 0);
  EXPECT_TRUE(HostNames(host.Path()).empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting Files", "end"}));
}

// The disk fills up half way: the step's box says so, the partial file goes and an old file
// stays as it was.
TEST_F(ExtractTest, FailingWriteIsReportedAndLeavesNoPartialFile) {
  const TSmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
  const THostFolder& folder = disk.Folder();
  const std::vector<uint8_t> old = Pattern(100, 61);
  WriteHostFile(folder / "old.bin", old);
  PutSafeBytes(u"/old.bin", Pattern(100000, 62));
  PutSafeBytes(u"/fresh.bin", Pattern(100000, 63));
  prompt.Answer({TPromptButton::Yes, TPromptButton::OK, TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/old.bin")}, folder.Q());
  fileMan->ExtractItems({QStringLiteral("/fresh.bin")}, folder.Q());

  EXPECT_EQ(ReadHostFile(folder / "old.bin"), old);
  EXPECT_EQ(HostNames(folder.Path()), (std::vector<std::string>{"old.bin"}));
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], ExtractError("/old.bin", folder / "old.bin", "No space left on device"));
  EXPECT_EQ(boxes[2], ExtractError("/fresh.bin", folder / "fresh.bin", "No space left on device"));
}

// A file that cannot be created is reported in the step's box.
TEST_F(ExtractTest, FailingCreateIsReported) {
  PutSafeBytes(u"/a.txt", Pattern(10));
  prompt.Answer({TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/a.txt")}, QStringLiteral("/proc/self"));
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{ExtractError("/a.txt", "/proc/self/a.txt", "No such file or directory")}));
}

// The names of a bulk extract become durable together, one sync per folder when the steps are
// done: a folder that cannot be synced then is shown in the operation's box with the last step
// that put a name in it, and the files of the other folders stay.
TEST_F(ExtractTest, FolderThatCannotBeSyncedAtTheEndIsReported) {
  Engine().MakeDir(u"/x");
  Engine().MakeDir(u"/x/a");
  Engine().MakeDir(u"/x/b");
  PutSafeBytes(u"/x/a/gone.txt", Pattern(10, 71));
  PutSafeBytes(u"/x/b/kept.txt", Pattern(10, 72));
  cancelAt = [this](const TFileReport& report) {
    if (report.text.starts_with("/x/b/kept.txt to ")) {
      // gone.txt may still be taking its place on a sync thread: a rename landing in the middle
      // leaves the folder not empty, and the removal goes again.
      std::error_code error;
      do std::filesystem::remove_all(host / "x/a", error);
      while (error);
    }
    return false;
  };
  prompt.Answer({TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/x")}, host.Q());

  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ExtractError("/x/a/gone.txt", host / "x/a/gone.txt",
                                                               "No such file or directory")}));
  EXPECT_EQ(ReadHostFile(host / "x/b/kept.txt"), Pattern(10, 72));
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting Files", "end"}));
}

// A folder that cannot be made is reported, and neither a file nor a link in its place is
// taken for it: nothing lands outside the chosen folder.
TEST_F(ExtractTest, FolderThatCannotBeMadeIsReported) {
  THostFolder elsewhere;
  Engine().MakeDir(u"/blocked");
  Engine().MakeDir(u"/linked");
  PutSafeBytes(u"/blocked/a.txt", Pattern(10));
  PutSafeBytes(u"/linked/a.txt", Pattern(10));
  WriteHostFile(host / "blocked", Pattern(5));
  ASSERT_EQ(::symlink(elsewhere.Path().c_str(), (host / "linked").c_str()), 0);
  prompt.Answer({TPromptButton::OK, TPromptButton::OK});
  fileMan->ExtractItems({QStringLiteral("/blocked")}, host.Q());
  fileMan->ExtractItems({QStringLiteral("/linked")}, host.Q());
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{ExtractError("/blocked", host / "blocked", "File exists"),
                                                  ExtractError("/linked", host / "linked", "File exists")}));
  EXPECT_EQ(prompt.Asked().front().type, TPromptType::Information);
  EXPECT_TRUE(HostNames(elsewhere.Path()).empty());
  EXPECT_EQ(ReadHostFile(host / "blocked"), Pattern(5));
}

}  // namespace
