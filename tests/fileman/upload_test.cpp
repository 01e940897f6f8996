// Upload over a real safe and real files on the host: contents, times and attributes, the
// overwrite answers, cancel and the failures that must leave the safe as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <functional>
#include <stdexcept>

#include "engine/efilesystem.h"
#include "fileman/host_names.h"
#include "fileman/support/host_ops_fixture.h"
#include "fileman/support/qt_printers.h"
#include "platform/wall_clock.h"

namespace {

using namespace FileManTesting;

constexpr uint64_t kChunk = 4 * 1024 * 1024;

class UploadTest : public HostOpsTest {
 protected:
  std::string UploadError(const std::string& source, const std::string& destination, const std::string& message) {
    return "Error Copying " + source + " to " + destination + "\n" + message;
  }
};

TEST_F(UploadTest, FilesAndFoldersArriveByteForByte) {
  const std::vector<uint8_t> big = Pattern(kChunk + 1000, 2), small = Pattern(1000, 3), deep = Pattern(5000, 4);
  WriteHostFile(host / "empty.bin", {});
  WriteHostFile(host / "small.txt", small);
  WriteHostFile(host / "big.bin", big);
  ASSERT_TRUE(std::filesystem::create_directories(host / "a/b/c"));
  ASSERT_TRUE(std::filesystem::create_directories(host / "a/b/none"));
  WriteHostFile(host / "a/b/c/deep.txt", deep);
  Engine().MakeDir(u"/Docs");
  Engine().ChangeDir(u"/Docs");

  fileMan->UploadItems({host.Q("empty.bin"), host.Q("small.txt"), host.Q("big.bin"), host.Q("a"), host.Q("gone.txt")});

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Uploading Files", "end"}));
  EXPECT_TRUE(ReadSafeFile(u"/Docs/empty.bin").empty());
  EXPECT_EQ(ReadSafeFile(u"/Docs/small.txt"), small);
  EXPECT_EQ(ReadSafeFile(u"/Docs/big.bin"), big);
  EXPECT_EQ(ReadSafeFile(u"/Docs/a/b/c/deep.txt"), deep);
  EXPECT_EQ(Engine().GetAttributes(u"/Docs/a/b/none") & EFS::eaDirectory, EFS::eaDirectory);
  EXPECT_EQ(SafeNames(u"/Docs"), (std::vector<std::u16string>{u"a", u"big.bin", u"empty.bin", u"small.txt"}));

  // One report per chunk after a first one at 0; a folder made reports 100 of 0.
  const std::string bigText = host / "big.bin" + " to /Docs/big.bin";
  std::vector<TFileReport> bigReports;
  for (const TFileReport& report : fileReports) {
    if (report.text == bigText) bigReports.push_back(report);
  }
  ASSERT_EQ(bigReports.size(), 3u);
  EXPECT_EQ(bigReports[0].done, 0u);
  EXPECT_EQ(bigReports[1].done, kChunk);
  EXPECT_EQ(bigReports[2].done, big.size());
  EXPECT_EQ(bigReports[2].total, big.size());
  EXPECT_EQ(fileReports.front().text, "Preparing the File List...");
  int folderReports = 0;
  for (const TFileReport& report : fileReports) folderReports += report.done == 100 && report.total == 0;
  EXPECT_EQ(folderReports, 4);  // a, a/b, a/b/c, a/b/none
  // Overall progress: 0 of 100 first, then each of the eight steps.
  ASSERT_EQ(totalReports.size(), 9u);
  EXPECT_EQ(totalReports[0], std::make_pair(uint64_t{0}, uint64_t{100}));
  EXPECT_EQ(totalReports[8], std::make_pair(uint64_t{7}, uint64_t{8}));

  const std::u16string root = QString::fromStdString(host.Path()).toStdU16String();
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{
                                {loUpload, root + u"/empty.bin", u"/Docs/empty.bin"},
                                {loUpload, root + u"/small.txt", u"/Docs/small.txt"},
                                {loUpload, root + u"/big.bin", u"/Docs/big.bin"},
                                {loUpload, root + u"/a/b/c/deep.txt", u"/Docs/a/b/c/deep.txt"},
                            }));
}

// A disk name that is not valid UTF-8 (here Latin-1 "café") is stored with its undecodable byte
// written visibly, and the file is read from its real name on the disk.
TEST_F(UploadTest, NamesThatAreNotUtf8ArriveWithTheirOddBytesVisible) {
  const std::vector<uint8_t> plain = Pattern(100, 5), latin = Pattern(3000, 6), inner = Pattern(200, 7);
  ASSERT_TRUE(std::filesystem::create_directories(host / "in"));
  WriteHostFile(host / "in/ok.txt", plain);
  WriteHostFile(host / "in/caf\xE9.txt", latin);
  ASSERT_TRUE(std::filesystem::create_directories(host / "in/d\xFCr"));
  WriteHostFile(host / "in/d\xFCr/x\xFF.bin", inner);
  WriteHostFile(host / "top\xE9.txt", plain);

  fileMan->UploadItems({host.Q("in"), HostPathFromBytes(host / "top\xE9.txt")});

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(SafeNames(u"/in"), (std::vector<std::u16string>{u"caf%E9.txt", u"d%FCr", u"ok.txt"}));
  EXPECT_EQ(ReadSafeFile(u"/in/ok.txt"), plain);
  EXPECT_EQ(ReadSafeFile(u"/in/caf%E9.txt"), latin);
  EXPECT_EQ(ReadSafeFile(u"/in/d%FCr/x%FF.bin"), inner);
  EXPECT_EQ(ReadSafeFile(u"/top%E9.txt"), plain);
  bool reported = false;
  for (const TFileReport& report : fileReports) reported |= report.text == host / "in/caf%E9.txt to /in/caf%E9.txt";
  EXPECT_TRUE(reported) << "the progress shows the name as it is stored";
}

TEST_F(UploadTest, TimesAndAttributesComeAlong) {
  const int64_t before = std::time(nullptr);
  WriteHostFile(host / "plain.txt", Pattern(10));
  WriteHostFile(host / "readonly.txt", Pattern(10));
  WriteHostFile(host / ".hidden", Pattern(10));
  WriteHostFile(host / "future.txt", Pattern(10));
  SetHostTimes(host / "plain.txt", 1000000000, 1100000000);
  SetHostTimes(host / "future.txt", 4102444800, 4102444800);  // 2100-01-01
  ASSERT_EQ(::chmod((host / "readonly.txt").c_str(), 0444), 0);

  fileMan->UploadItems({host.Q("plain.txt"), host.Q("readonly.txt"), host.Q(".hidden"), host.Q("future.txt")});

  EXPECT_EQ(Engine().GetAttributes(u"/plain.txt"), EFS::eaFile);
  EXPECT_EQ(Engine().GetAttributes(u"/readonly.txt"), EFS::eaFile | EFS::eaReadOnly);
  EXPECT_EQ(Engine().GetAttributes(u"/.hidden"), EFS::eaFile | EFS::eaHidden);
  EFS::efs_time_t creation = 0, access = 0, modification = 0;
  ASSERT_TRUE(Engine().GetTimes(u"/plain.txt", &creation, &access, &modification));
  EXPECT_EQ(access, 1000000000);
  EXPECT_EQ(modification, 1100000000);
  // The disk's creation time where it keeps one (the file was made in this test), otherwise
  // the modification time.
  if (creation != modification) {
    EXPECT_GE(creation, before);
    // The engine's clock, not time(): that one is coarser and can lag it by a tick.
    EXPECT_LE(creation, Platform::WallClockSeconds());
  }
  ASSERT_TRUE(Engine().GetTimes(u"/future.txt", &creation, &access, &modification));
  EXPECT_EQ(access, 0x7FFF492F);
  EXPECT_EQ(modification, 0x7FFF492F);
}

struct TOverwriteCase {
  const char* name;
  std::vector<TPromptButton> answers;
  bool firstReplaced;
  bool secondReplaced;
};

class UploadOverwrite : public UploadTest, public ::testing::WithParamInterface<TOverwriteCase> {};

// Each question names the whole path in the safe that would be overwritten.
TEST_P(UploadOverwrite, AnswersDecideWhichFilesAreReplaced) {
  const TOverwriteCase& c = GetParam();
  const std::vector<uint8_t> newOne = Pattern(3000, 11), newTwo = Pattern(5000, 12);
  Engine().MakeDir(u"/Docs");
  Engine().ChangeDir(u"/Docs");
  PutFile(u"/Docs/one.txt", 100);
  PutFile(u"/Docs/two.txt", 200);
  const std::vector<uint8_t> oldOne = ReadSafeFile(u"/Docs/one.txt"), oldTwo = ReadSafeFile(u"/Docs/two.txt");
  WriteHostFile(host / "one.txt", newOne);
  WriteHostFile(host / "two.txt", newTwo);
  for (TPromptButton answer : c.answers) prompt.Answer({answer});

  fileMan->UploadItems({host.Q("one.txt"), host.Q("two.txt")});

  EXPECT_EQ(ReadSafeFile(u"/Docs/one.txt"), c.firstReplaced ? newOne : oldOne);
  EXPECT_EQ(ReadSafeFile(u"/Docs/two.txt"), c.secondReplaced ? newTwo : oldTwo);
  const std::vector<std::string> questions = {"File /Docs/one.txt already exists!\nDo you want to overwrite it?",
                                              "File /Docs/two.txt already exists!\nDo you want to overwrite it?"};
  EXPECT_EQ(BoxTexts(), std::vector<std::string>(questions.begin(), questions.begin() + c.answers.size()));
  const TAskedBox& question = prompt.Asked().front();
  EXPECT_EQ(question.type, TPromptType::Confirmation);
  EXPECT_EQ(question.buttons, TPromptButton::Yes | TPromptButton::No | TPromptButton::Cancel | TPromptButton::NoToAll |
                                  TPromptButton::YesToAll);
  EXPECT_EQ(SafeNames(u"/Docs"), (std::vector<std::u16string>{u"one.txt", u"two.txt"}));
  size_t uploads = 0;
  for (const TAuditRecord& record : AuditRecords()) uploads += record.operation == loUpload;
  EXPECT_EQ(uploads, size_t{c.firstReplaced} + size_t{c.secondReplaced});
}

INSTANTIATE_TEST_SUITE_P(Answers, UploadOverwrite,
                         ::testing::Values(TOverwriteCase{"Yes", {TPromptButton::Yes, TPromptButton::Yes}, true, true},
                                           TOverwriteCase{"No", {TPromptButton::No, TPromptButton::No}, false, false},
                                           TOverwriteCase{
                                               "YesThenNo", {TPromptButton::Yes, TPromptButton::No}, true, false},
                                           TOverwriteCase{"YesToAll", {TPromptButton::YesToAll}, true, true},
                                           TOverwriteCase{"NoToAll", {TPromptButton::NoToAll}, false, false},
                                           TOverwriteCase{"Cancel", {TPromptButton::Cancel}, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(UploadTest, CancelAtAChunkLeavesTheOldVersionOrNothing) {
  const std::vector<uint8_t> big = Pattern(2 * kChunk + 10, 5);
  WriteHostFile(host / "big.bin", big);
  WriteHostFile(host / "new.bin", big);
  PutFile(u"/big.bin", 3000);
  const std::vector<uint8_t> old = ReadSafeFile(u"/big.bin");
  cancelAt = [](const TFileReport& report) { return report.done == kChunk; };
  prompt.Answer({TPromptButton::Yes, TPromptButton::OK});
  fileMan->UploadItems({host.Q("big.bin")});
  prompt.Answer({TPromptButton::OK});
  fileMan->UploadItems({host.Q("new.bin")});

  EXPECT_EQ(ReadSafeFile(u"/big.bin"), old);
  EXPECT_FALSE(Engine().Exists(u"/new.bin"));
  EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"big.bin"}));
  const std::vector<std::string> boxes = BoxTexts();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1], UploadError(host / "big.bin", "/big.bin", "Operation has been cancelled!"));
  EXPECT_EQ(boxes[2], UploadError(host / "new.bin", "/new.bin", "Operation has been cancelled!"));
  // The entries were queued before the copies began, and stay.
  EXPECT_EQ(AuditRecords().size(), 2u);
}

// Cancel at the report of a folder step ends the run there, as a cancel between files does:
// the folder is made, nothing after it, and no box.
TEST_F(UploadTest, CancelAtAFolderStepEndsTheRun) {
  ASSERT_TRUE(std::filesystem::create_directories(host / "tree/sub"));
  WriteHostFile(host / "tree/sub/inner.txt", Pattern(10));
  WriteHostFile(host / "later.txt", Pattern(10));
  cancelAt = [this](const TFileReport& report) { return report.text == host / "tree/sub" + " to /tree/sub"; };

  fileMan->UploadItems({host.Q("tree"), host.Q("later.txt")});

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"tree"}));
  EXPECT_EQ(SafeNames(u"/tree"), (std::vector<std::u16string>{u"sub"}));
  EXPECT_TRUE(SafeNames(u"/tree/sub").empty());
  // 0 of 100, then the steps tree and tree/sub of four.
  EXPECT_EQ(totalReports, (std::vector<std::pair<uint64_t, uint64_t>>{{0, 100}, {0, 4}, {1, 4}}));
  EXPECT_EQ(captions, (std::vector<std::string>{"Uploading Files", "end"}));
  EXPECT_TRUE(AuditRecords().empty());
}

// Failures that are neither the file manager's nor the engine's, here raised by a progress
// handler: the upload of a file turns one of the standard library into its step's box, any
// other failure shows "Unhandled Exception". Each ends the run.
TEST_F(UploadTest, ForeignFailuresEndTheRunWithTheirBox) {
  ASSERT_TRUE(std::filesystem::create_directory(host / "folder"));
  WriteHostFile(host / "file.txt", Pattern(10));
  WriteHostFile(host / "later.txt", Pattern(10));
  struct TCase {
    std::string item;
    std::function<void()> raise;
    std::string box;
  };
  const TCase cases[] = {
      {"folder", [] { throw std::runtime_error("handler failed"); }, "Unhandled Exception"},
      {"file.txt", [] { throw 7; }, "Unhandled Exception"},
      {"file.txt", [] { throw std::runtime_error("handler failed"); },
       UploadError(host / "file.txt", "/file.txt", "handler failed")},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.box);
    cancelAt = [&](const TFileReport& report) {
      if (report.text.starts_with(host / c.item + " to ")) c.raise();
      return false;
    };
    prompt.Answer({TPromptButton::OK});
    fileMan->UploadItems({host.Q(c.item), host.Q("later.txt")});

    EXPECT_EQ(BoxTexts().back(), c.box);
    EXPECT_EQ(prompt.Asked().back().type, TPromptType::Information);
    EXPECT_EQ(prompt.Asked().back().buttons, TPromptButtons(TPromptButton::OK));
    EXPECT_EQ(prompt.Asked().back().helpContext, 0);
    EXPECT_TRUE(SafeNames(u"/").empty());
  }
  cancelAt = nullptr;
  EXPECT_EQ(prompt.Asked().size(), 3u);
  EXPECT_EQ(captions.size(), 6u) << "every run ended";
}

// A new version that fits neither beside the old one nor in its place is refused before anything
// is written, with the file manager's own message, counted in whole blocks: the old version stays.
TEST_F(UploadTest, NewVersionThatDoesNotFitLeavesTheOldOne) {
  PutFile(u"/old.bin", 1024 * 1024);
  const std::vector<uint8_t> old = ReadSafeFile(u"/old.bin");
  const uint64_t room = FreeBytes() + old.size();
  struct TCase {
    uint64_t size;
    std::string message;
  };
  const TCase cases[] = {{room, "No more free space available"}, {room - 1, "No more free space available"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.size);
    THostFolder folder;
    WriteHostFile(folder / "old.bin", std::vector<uint8_t>(c.size, 0x33));
    prompt.Answer({TPromptButton::Yes, TPromptButton::OK});
    fileMan->UploadItems({folder.Q("old.bin")});
    EXPECT_EQ(BoxTexts().back(), UploadError(folder / "old.bin", "/old.bin", c.message));
    EXPECT_EQ(ReadSafeFile(u"/old.bin"), old);
    EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"old.bin"}));
    EXPECT_EQ(FreeBytes() + old.size(), room);
  }
}

// A read that keeps failing ends the step with its box, and no partial file stays.
TEST_F(UploadTest, PersistingReadErrorEndsTheStep) {
  WriteHostFile(host / "after.txt", Pattern(10));
  prompt.Answer({TPromptButton::OK});
  fileMan->UploadItems({QStringLiteral("/proc/self/mem"), host.Q("after.txt")});
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{UploadError("/proc/self/mem", "/mem", "Input/output error")}));
  EXPECT_EQ(SafeNames(u"/"), std::vector<std::u16string>{});
}

// Links to folders are not followed (a link to its own folder would never end), pipes and
// devices are not read, a link to a file is read as that file.
TEST_F(UploadTest, OnlyRealFoldersAndRegularFilesAreTaken) {
  ASSERT_TRUE(std::filesystem::create_directories(host / "tree/sub"));
  WriteHostFile(host / "tree/sub/file.txt", Pattern(100, 8));
  WriteHostFile(host / "outside.txt", Pattern(200, 9));
  ASSERT_EQ(::symlink((host / "tree").c_str(), (host / "tree/sub/loop").c_str()), 0);
  ASSERT_EQ(::symlink((host / "outside.txt").c_str(), (host / "tree/link.txt").c_str()), 0);
  ASSERT_EQ(::mkfifo((host / "tree/pipe").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", (host / "tree/zero").c_str()), 0);
  ASSERT_EQ(::symlink((host / "tree").c_str(), (host / "treelink").c_str()), 0);

  fileMan->UploadItems({host.Q("tree"), host.Q("treelink")});

  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"tree"}));
  EXPECT_EQ(SafeNames(u"/tree"), (std::vector<std::u16string>{u"link.txt", u"sub"}));
  EXPECT_EQ(SafeNames(u"/tree/sub"), (std::vector<std::u16string>{u"file.txt"}));
  EXPECT_EQ(ReadSafeFile(u"/tree/link.txt"), Pattern(200, 9));
}

// The disk reads the next small files while one is copied: every file of a long list still
// arrives whole, whatever lies among them (a large file, a pipe no read-ahead may block on).
TEST_F(UploadTest, AFolderOfManyFilesArrivesWholeWhileTheNextOnesAreReadAhead) {
  constexpr int kFiles = 3 * 16 + 5;
  ASSERT_TRUE(std::filesystem::create_directories(host / "many"));
  std::vector<std::vector<uint8_t>> contents;
  for (int i = 0; i < kFiles; ++i) {
    contents.push_back(Pattern(1 + i * 1531, static_cast<uint8_t>(i)));
    WriteHostFile(host / ("many/f" + std::to_string(100 + i)), contents.back());
  }
  const std::vector<uint8_t> large = Pattern(kChunk + 4096, 77);
  WriteHostFile(host / "many/f130-large", large);
  ASSERT_EQ(::mkfifo((host / "many/f140-pipe").c_str(), 0600), 0);

  fileMan->UploadItems({host.Q("many")});

  EXPECT_TRUE(prompt.Asked().empty());
  for (int i = 0; i < kFiles; ++i) {
    const std::u16string name = u"/many/f" + QString::number(100 + i).toStdU16String();
    EXPECT_EQ(ReadSafeFile(name), contents[i]) << i;
  }
  EXPECT_EQ(ReadSafeFile(u"/many/f130-large"), large);
  EXPECT_FALSE(Engine().Exists(u"/many/f140-pipe"));
}

TEST_F(UploadTest, StepFailuresShowTheirBoxAndEndTheRun) {
  WriteHostFile(host / "back\\slash.txt", Pattern(10));
  WriteHostFile(host / "later.txt", Pattern(10));
  ASSERT_TRUE(std::filesystem::create_directories(host / "taken"));
  PutFile(u"/taken", 10);

  prompt.Answer({TPromptButton::OK});
  fileMan->UploadItems({host.Q("back\\slash.txt"), host.Q("later.txt")});
  prompt.Answer({TPromptButton::OK});
  fileMan->UploadItems({host.Q("taken"), host.Q("later.txt")});

  EXPECT_EQ(
      BoxTexts(),
      (std::vector<std::string>{
          UploadError(host / "back\\slash.txt", "/back\\slash.txt",
                      "The name back\\slash.txt holds a backslash (\\), which cannot be part of a name in the safe!"),
          UploadError(host / "taken", "/taken", "A File with that name already exists!")}));
  EXPECT_EQ(prompt.Asked().front().type, TPromptType::Information);
  EXPECT_EQ(prompt.Asked().front().buttons, TPromptButtons(TPromptButton::OK));
  EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"taken"}));
  EXPECT_TRUE(AuditRecords().empty());
}

TEST_F(UploadTest, UnreadableFileIsShownAndSkipped) {
  if (::geteuid() == 0) GTEST_SKIP() << "permissions do not stop root";
  WriteHostFile(host / "locked.txt", Pattern(10));
  WriteHostFile(host / "later.txt", Pattern(10));
  ASSERT_EQ(::chmod((host / "locked.txt").c_str(), 0), 0);
  prompt.Answer({TPromptButton::OK});
  fileMan->UploadItems({host.Q("locked.txt"), host.Q("later.txt")});
  EXPECT_EQ(BoxTexts(),
            (std::vector<std::string>{"Error while Copying File " + host / "locked.txt" + "\nPermission denied"}));
  EXPECT_EQ(SafeNames(u"/"), (std::vector<std::u16string>{u"later.txt"}));
}

}  // namespace
