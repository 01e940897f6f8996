// The clear copy for an outside program and its write-back, over a real safe and real files:
// ExtractForOpen and UpdateFromDisk.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "engine/efilesystem.h"
#include "fileman/support/host_ops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;

constexpr uint64_t kChunk = 4 * 1024 * 1024;

class ClearCopyTest : public HostOpsTest {
 protected:
  void SetUp() override {
    HostOpsTest::SetUp();
    fileMan->OnRefresh = [this](TFileMan*) { ++refreshes; };
    Engine().MakeDir(u"/Docs");
    Engine().ChangeDir(u"/Docs");
  }

  // What a write-back raised, or an empty text when it did not.
  std::u16string UpdateError(const QString& diskPath, const QString& enginePath) {
    try {
      fileMan->UpdateFromDisk(diskPath, enginePath);
    } catch (const TFileMan::ENoSpaceErr& error) {
      return u"no space: " + error.Message;
    } catch (const TFileMan::Err& error) {
      return error.Message;
    }
    return {};
  }
  std::u16string OpenError(const QString& name, const QString& diskPath) {
    try {
      fileMan->ExtractForOpen(name, diskPath);
    } catch (const TFileMan::Err& error) {
      return error.Message;
    }
    return {};
  }

  int refreshes = 0;
};

TEST_F(ClearCopyTest, CopyForOpenIsTheOwnersAloneAndRecordedAsOpen) {
  const std::vector<uint8_t> bytes = Pattern(kChunk + 5, 71);
  PutSafeBytes(u"/Docs/report.txt", bytes);
  const int64_t before = std::time(nullptr);

  EXPECT_EQ(OpenError(QStringLiteral("report.txt"), host.Q("123_report.txt")), u"");

  EXPECT_EQ(ReadHostFile(host / "123_report.txt"), bytes);
  struct stat status {};
  ASSERT_EQ(::stat((host / "123_report.txt").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  EXPECT_GE(status.st_mtim.tv_sec, before);  // a plain new file: no times of the safe's
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting File", "end"}));
  EXPECT_EQ(fileReports.back().text, "report.txt to " + host / "123_report.txt");
  EXPECT_EQ(fileReports.back().done, bytes.size());
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{
                                {loOpen, u"/Docs/report.txt", host.Q("123_report.txt").toStdU16String()}}));
}

TEST_F(ClearCopyTest, CopyForOpenOfAMissingFileDoesNothing) {
  EXPECT_EQ(OpenError(QStringLiteral("gone.txt"), host.Q("1_gone.txt")), u"");
  EXPECT_TRUE(HostNames(host.Path()).empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting File", "end"}));
  EXPECT_TRUE(AuditRecords().empty());
}

TEST_F(ClearCopyTest, ExistingCopyIsReplacedOnlyOnYes) {
  PutSafeBytes(u"/Docs/a.txt", Pattern(50, 72));
  const std::vector<uint8_t> old = Pattern(10, 73);
  WriteHostFile(host / "a.txt", old);
  prompt.Answer({TPromptButton::No, TPromptButton::Yes});
  EXPECT_EQ(OpenError(QStringLiteral("a.txt"), host.Q("a.txt")), u"");
  EXPECT_EQ(ReadHostFile(host / "a.txt"), old);
  EXPECT_EQ(OpenError(QStringLiteral("a.txt"), host.Q("a.txt")), u"");
  EXPECT_EQ(ReadHostFile(host / "a.txt"), Pattern(50, 72));
  ASSERT_EQ(prompt.Asked().size(), 2u);
  EXPECT_EQ(prompt.Asked()[0].text, QString::fromStdString("File " + host / "a.txt" + " already exists!\nDo you want to overwrite it?"));
  EXPECT_EQ(prompt.Asked()[0].type, TPromptType::Confirmation);
  EXPECT_EQ(prompt.Asked()[0].buttons, TPromptButton::Yes | TPromptButton::No);
  EXPECT_EQ(AuditRecords().size(), 1u);
}

TEST_F(ClearCopyTest, CancelledOrFailedCopyLeavesTheOldOne) {
  PutSafeBytes(u"/Docs/big.bin", Pattern(2 * kChunk, 74));
  const std::vector<uint8_t> old = Pattern(10, 75);
  WriteHostFile(host / "big.bin", old);
  cancelAt = [](const TFileReport& report) { return report.done == kChunk; };
  prompt.Answer({TPromptButton::Yes});
  EXPECT_EQ(OpenError(QStringLiteral("big.bin"), host.Q("big.bin")), u"Operation has been cancelled!");
  EXPECT_EQ(ReadHostFile(host / "big.bin"), old);
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"big.bin"}));

  cancelAt = nullptr;
  const TSmallDisk disk(64 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
  WriteHostFile(disk.Folder() / "big.bin", old);
  prompt.Answer({TPromptButton::Yes});
  EXPECT_EQ(OpenError(QStringLiteral("big.bin"), disk.Folder().Q("big.bin")), u"No more free space available!");
  // The old copy's space counts, so the test passes; the disk then fills up half way.
  const std::vector<uint8_t> oldMid = Pattern(40000, 77);
  WriteHostFile(disk.Folder() / "mid.bin", oldMid);
  PutSafeBytes(u"/Docs/mid.bin", Pattern(50000, 76));
  prompt.Answer({TPromptButton::Yes});
  EXPECT_EQ(OpenError(QStringLiteral("mid.bin"), disk.Folder().Q("mid.bin")), u"No space left on device");
  EXPECT_EQ(ReadHostFile(disk.Folder() / "big.bin"), old);
  EXPECT_EQ(ReadHostFile(disk.Folder() / "mid.bin"), oldMid);
  EXPECT_EQ(HostNames(disk.Folder().Path()), (std::vector<std::string>{"big.bin", "mid.bin"}));
}

TEST_F(ClearCopyTest, WriteBackReplacesTheFileAndKeepsItsAttributes) {
  const uint16_t attributes = EFS::eaFile | EFS::eaHidden | EFS::eaReadOnly | EFS::eaSecured;
  PutSafeBytes(u"/Docs/notes.txt", Pattern(kChunk + 100, 81), attributes);
  const std::vector<uint8_t> edited = Pattern(kChunk + 333, 82);
  WriteHostFile(host / "9_notes.txt", edited);

  EXPECT_EQ(UpdateError(host.Q("9_notes.txt"), QStringLiteral("/Docs/notes.txt")), u"");

  EXPECT_EQ(ReadSafeFile(u"/Docs/notes.txt"), edited);
  EXPECT_EQ(Engine().GetAttributes(u"/Docs/notes.txt"), attributes);
  EXPECT_EQ(SafeNames(u"/Docs"), (std::vector<std::u16string>{u"notes.txt"}));
  EXPECT_EQ(refreshes, 1);
  EXPECT_TRUE(captions.empty());  // an operation of its own, without progress
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{
                                {loUpdate, host.Q("9_notes.txt").toStdU16String(), u"/Docs/notes.txt"}}));
}

TEST_F(ClearCopyTest, WriteBackOfAFileDeletedMeanwhileMakesItAnew) {
  WriteHostFile(host / "1_new.txt", Pattern(20, 83));
  EXPECT_EQ(UpdateError(host.Q("1_new.txt"), QStringLiteral("/Docs/new.txt")), u"");
  EXPECT_EQ(ReadSafeFile(u"/Docs/new.txt"), Pattern(20, 83));
  EXPECT_EQ(Engine().GetAttributes(u"/Docs/new.txt"), EFS::eaFile);
  EXPECT_EQ(AuditRecords().size(), 1u);
}

// Each failure reaches the caller with its message; the safe, the refresh and the audit log
// stay as they were.
TEST_F(ClearCopyTest, FailedWriteBackChangesNothing) {
  const std::vector<uint8_t> old = Pattern(1024 * 1024, 84);
  PutSafeBytes(u"/Docs/old.bin", old);
  Engine().MakeDir(u"/Docs/folder");
  const uint64_t room = FreeBytes() + old.size();
  WriteHostFile(host / "too-large.bin", std::vector<uint8_t>(room + 1, 1));
  WriteHostFile(host / "fills-up.bin", std::vector<uint8_t>(room, 2));
  WriteHostFile(host / "edited.txt", Pattern(5));
  ASSERT_TRUE(std::filesystem::create_directory(host / "a-folder"));

  struct TCase {
    QString disk;
    QString safe;
    std::u16string error;
  };
  const TCase cases[] = {
      {host.Q("vanished.txt"), QStringLiteral("/Docs/old.bin"), u"No such file or directory"},
      {host.Q("a-folder"), QStringLiteral("/Docs/old.bin"), u"Is a directory"},
      {host.Q("edited.txt"), QStringLiteral("/Docs/folder"), u"A Folder with this name already exists!"},
      {host.Q("too-large.bin"), QStringLiteral("/Docs/old.bin"), u"no space: No more free space available"},
      {host.Q("fills-up.bin"), QStringLiteral("/Docs/old.bin"), u"No free blocks available!"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.disk.toStdString());
    std::u16string error;
    try {
      fileMan->UpdateFromDisk(c.disk, c.safe);
    } catch (const TFileMan::ENoSpaceErr& e) {
      error = u"no space: " + e.Message;
    } catch (const TFileMan::Err& e) {
      error = e.Message;
    } catch (const EFS::EFException& e) {
      error = e.Message;
    }
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(ReadSafeFile(u"/Docs/old.bin"), old);
    EXPECT_EQ(SafeNames(u"/Docs"), (std::vector<std::u16string>{u"folder", u"old.bin"}));
    EXPECT_TRUE(SafeNames(u"/Docs/folder").empty());
    EXPECT_EQ(FreeBytes() + old.size(), room);
  }
  EXPECT_EQ(refreshes, 0);
  EXPECT_TRUE(AuditRecords().empty());
}

}  // namespace
