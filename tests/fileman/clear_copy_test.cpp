// The clear copy for an outside program and its write-back, over a real safe and real files:
// ExtractForOpen and UpdateFromDisk.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>

#include "engine/efilesystem.h"
#include "fileman/leftover_copies.h"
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

  // A second name of the one file in the folder besides the given one, made while the copy is
  // being written: what is left of the dropped data shows there once the copy's own name is gone.
  static std::string LinkNewFile(const THostFolder& folder, const std::string& besides = "") {
    const std::string witness = folder / "witness";
    for (const std::string& name : HostNames(folder.Path())) {
      if (name == besides) continue;
      EXPECT_EQ(::link((folder / name).c_str(), witness.c_str()), 0);
      return witness;
    }
    ADD_FAILURE() << "no file being written";
    return witness;
  }

  // What shredding leaves: one random block over whole blocks, with no more of the clear bytes
  // at their places than chance leaves (about one in 256).
  static void ExpectShredded(const std::string& witness, const std::vector<uint8_t>& clear) {
    const std::vector<uint8_t> left = ReadHostFile(witness);
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(left.size() % 4096, 0u);
    size_t same = 0;
    for (size_t i = 0; i < left.size() && i < clear.size(); ++i) same += left[i] == clear[i];
    EXPECT_LT(same, 64 + left.size() / 128);
    for (size_t i = 4096; i < left.size(); ++i) ASSERT_EQ(left[i], left[i % 4096]) << "byte " << i;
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
  EXPECT_EQ(AuditRecords(),
            (std::vector<TAuditRecord>{{loOpen, u"/Docs/report.txt", host.Q("123_report.txt").toStdU16String()}}));
}

TEST_F(ClearCopyTest, CopyForOpenOfAMissingFileDoesNothing) {
  EXPECT_EQ(OpenError(QStringLiteral("gone.txt"), host.Q("1_gone.txt")), u"");
  EXPECT_TRUE(HostNames(host.Path()).empty());
  EXPECT_EQ(captions, (std::vector<std::string>{"Extracting File", "end"}));
  EXPECT_TRUE(AuditRecords().empty());
}

// The old copy is shredded once the new one is complete, so its clear data does not outlive it.
TEST_F(ClearCopyTest, SecuredFileGetsNoClearCopyWhateverCallsForIt) {
  PutSafeBytes(u"/Docs/secret.txt", Pattern(40, 73), EFS::eaFile | EFS::eaSecured);

  EXPECT_EQ(OpenError(QStringLiteral("secret.txt"), host.Q("9_secret.txt")),
            u"This document is Secured and cannot be opened using an external application!");
  EXPECT_TRUE(HostNames(host.Path()).empty());
  EXPECT_TRUE(prompt.Asked().empty());
  EXPECT_TRUE(AuditRecords().empty());
}

TEST_F(ClearCopyTest, ExistingCopyIsReplacedOnlyOnYes) {
  PutSafeBytes(u"/Docs/a.txt", Pattern(50, 72));
  const std::vector<uint8_t> old = Pattern(10000, 73);
  WriteHostFile(host / "a.txt", old);
  const std::string witness = LinkNewFile(host);
  prompt.Answer({TPromptButton::No, TPromptButton::Yes});
  EXPECT_EQ(OpenError(QStringLiteral("a.txt"), host.Q("a.txt")), u"");
  EXPECT_EQ(ReadHostFile(host / "a.txt"), old);
  EXPECT_EQ(OpenError(QStringLiteral("a.txt"), host.Q("a.txt")), u"");
  EXPECT_EQ(ReadHostFile(host / "a.txt"), Pattern(50, 72));
  ExpectShredded(witness, old);
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"a.txt", "witness"}));
  ASSERT_EQ(prompt.Asked().size(), 2u);
  EXPECT_EQ(prompt.Asked()[0].text,
            QString::fromStdString("File " + host / "a.txt" + " already exists!\nDo you want to overwrite it?"));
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

// The part of a copy written before a cancel or a failure is shredded before it goes, and no
// clear copy stays.
TEST_F(ClearCopyTest, DroppedCopyIsShreddedBeforeItGoes) {
  const std::vector<uint8_t> bytes = Pattern(2 * kChunk, 78);
  PutSafeBytes(u"/Docs/big.bin", bytes);
  std::string witness;
  cancelAt = [&](const TFileReport& report) {
    if (report.done != kChunk) return false;
    witness = LinkNewFile(host);
    return true;
  };
  EXPECT_EQ(OpenError(QStringLiteral("big.bin"), host.Q("7_big.bin")), u"Operation has been cancelled!");
  EXPECT_EQ(HostNames(host.Path()), (std::vector<std::string>{"witness"}));
  ExpectShredded(witness, bytes);
  EXPECT_EQ(ReadHostFile(witness).size(), kChunk);

  // The disk fills up in the second chunk; the old copy's space let the size test pass.
  const TSmallDisk disk(10 * 1024 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
  const std::vector<uint8_t> old = Pattern(5 * 1024 * 1024, 79);
  WriteHostFile(disk.Folder() / "big.bin", old);
  witness.clear();
  cancelAt = [&](const TFileReport& report) {
    if (report.done == kChunk) witness = LinkNewFile(disk.Folder(), "big.bin");
    return false;
  };
  prompt.Answer({TPromptButton::Yes});
  EXPECT_EQ(OpenError(QStringLiteral("big.bin"), disk.Folder().Q("big.bin")), u"No space left on device");
  EXPECT_EQ(HostNames(disk.Folder().Path()), (std::vector<std::string>{"big.bin", "witness"}));
  EXPECT_EQ(ReadHostFile(disk.Folder() / "big.bin"), old);
  ExpectShredded(witness, bytes);
  EXPECT_GT(ReadHostFile(witness).size(), kChunk);
}

// A dropped copy that cannot be shredded (another program holds it) is not deleted readable: it
// stays among the leftover copies, to be shredded once it is free.
TEST_F(ClearCopyTest, DroppedCopyThatCannotBeShreddedStaysALeftover) {
  PutSafeBytes(u"/Docs/big.bin", Pattern(2 * kChunk, 80));
  std::string held;
  int holder = -1;
  cancelAt = [&](const TFileReport& report) {
    if (report.done != kChunk) return false;
    held = host / HostNames(host.Path()).at(0);
    holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
    EXPECT_EQ(::flock(holder, LOCK_SH), 0);
    return true;
  };
  EXPECT_EQ(OpenError(QStringLiteral("big.bin"), host.Q("8_big.bin")), u"Operation has been cancelled!");
  const QStringList leftovers = FindLeftoverClearCopies({host.Q()});
  EXPECT_EQ(leftovers, QStringList{QString::fromStdString(held)});
  EXPECT_EQ(ReadHostFile(held), Pattern(kChunk, 80));

  ::close(holder);
  ShredLeftoverClearCopies(leftovers);
  EXPECT_TRUE(HostNames(host.Path()).empty());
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
  EXPECT_EQ(AuditRecords(),
            (std::vector<TAuditRecord>{{loUpdate, host.Q("9_notes.txt").toStdU16String(), u"/Docs/notes.txt"}}));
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
      {host.Q("fills-up.bin"), QStringLiteral("/Docs/old.bin"), u"no space: No more free space available"},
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
