// Backup and restore copies between a real safe and a second one: contents, times and
// attributes both ways, the records in the safe's log, Secured files below the Admin level,
// the overwrite question, a backup that fills up, and restores over an old version that fail.
#include <gtest/gtest.h>

#include <algorithm>

#include "fileman/support/fileops_fixture.h"
#include "fileman/support/qt_printers.h"

namespace {

using namespace FileManTesting;
using EFS::eaFile;

constexpr uint64_t kMiB = 1 << 20;

// One file of the test tree as it must arrive. The bytes aren't stored here: they are
// Pattern(size, index in kFiles).
struct SafeFile {
  const char16_t* path;
  size_t size;
  uint16_t attributes;
  TTimes times;
};

const SafeFile kFiles[] = {
    {u"/Docs/empty", 0, eaFile, {10, 20, 30}},
    {u"/Docs/big.bin", 5 * kMiB + 1, eaFile | EFS::eaArchive, {1000, 2000, 3000}},
    {u"/Docs/Deep/L2/L3/x.txt", 3000, eaFile | EFS::eaHidden | EFS::eaReadOnly, {40, 50, 60}},
    {u"/Docs/secret.txt", 700, eaFile | EFS::eaSecured, {70, 80, 90}},
};

class BackupTest : public FileOpsTest {
 protected:
  void SetUp() override {
    FileOpsTest::SetUp();
    // Copying the Secured file needs this level. A test about lower levels reduces it once its
    // trees are written.
    fileMan->KeySafe->Level = TAccessLevel::Admin;
    backup = std::make_unique<TSecondSafe>();
  }
  void TearDown() override {
    // The second safe was made last, so it goes first, while the base fixture still stands.
    backup.reset();
    FileOpsTest::TearDown();
  }
  void PutTree(EFS::TEFilesystem& filesystem) {
    // Parents come before their children, one level per call.
    for (const char16_t* folder : {u"/Docs", u"/Docs/Deep", u"/Docs/Deep/L2", u"/Docs/Deep/L2/L3"}) {
      filesystem.MakeDir(folder);
    }
    uint8_t seed = 0;
    for (const SafeFile& file : kFiles)
      WriteFile(filesystem, file.path, Pattern(file.size, seed++), file.attributes, file.times);
  }
  // The whole tree below /Docs, as the wizards plan it, from the safe or from the backup.
  std::vector<TFileOperation> PlanFrom(TFileMan& source, const QString& root) {
    // BuildCopyList adds its steps to this vector. The root is the folder of the destination under
    // which /Docs will land.
    std::vector<TFileOperation> steps;
    source.BuildCopyList({QStringLiteral("/Docs")}, steps, root, true);
    return steps;
  }
  // Checks bytes, attributes and times of every entry under root. Without withSecured, a Secured
  // file must be absent, not merely different.
  void ExpectTree(EFS::TEFilesystem& filesystem, const WideString& root, bool withSecured) {
    uint8_t seed = 0;
    for (const SafeFile& file : kFiles) {
      // A root of "/" is dropped to avoid a double slash: "/" gives /Docs/empty, "/Restored" gives
      // /Restored/Docs/empty.
      const WideString path = (root == u"/" ? u"" : root) + file.path;
      SCOPED_TRACE(Platform::ToUtf8(path));
      const bool secured = file.attributes & EFS::eaSecured;
      // Counted before the skip below, so that a skipped file still uses up its seed and later
      // entries keep theirs. The comparison therefore takes seed - 1: for x.txt the counter is 3
      // here and the pattern is 2.
      ++seed;
      if (secured && !withSecured) {
        EXPECT_FALSE(filesystem.Exists(path));
        continue;
      }
      EXPECT_EQ(ReadFile(filesystem, path), Pattern(file.size, seed - 1));
      EXPECT_EQ(filesystem.GetAttributes(path), file.attributes);
      EXPECT_EQ(TimesOf(filesystem, path), file.times);
    }
  }
  // The log that a full run should leave, one record per copied file. The source is always the
  // plain /Docs path, and only the destination carries the root.
  std::vector<TAuditRecord> Expected(TLogOperation operation, const WideString& root, bool withSecured) {
    std::vector<TAuditRecord> records;
    for (const SafeFile& file : kFiles) {
      if ((file.attributes & EFS::eaSecured) && !withSecured) continue;
      records.push_back({operation, file.path, (root == u"/" ? u"" : root) + file.path});
    }
    // Sorted by source, as in SortedRecords, so that the tests don't depend on the order in which
    // files are copied. Sources are unique within one run, which makes the order definite.
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.Source < b.Source; });
    return records;
  }
  std::vector<TAuditRecord> SortedRecords() {
    std::vector<TAuditRecord> records = AuditRecords();
    std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.Source < b.Source; });
    return records;
  }

  // A pointer, so that a test can replace the second safe between its cases.
  std::unique_ptr<TSecondSafe> backup;
};

TEST_F(BackupTest, ARoundTripKeepsContentsTimesAndAttributes) {
  PutTree(Engine());
  // The originals stay in /Docs, so the restore needs a folder of its own. Otherwise it would meet
  // them and ask about overwriting, and the last check wants no question at all.
  Engine().MakeDir(u"/Restored");

  fileMan->BackupItems(PlanFrom(*fileMan, QStringLiteral("/")), backup->Engine());
  ExpectTree(backup->Engine(), u"/", true);
  EXPECT_EQ(SortedRecords(), Expected(loBackup, u"/", true));
  EXPECT_EQ(reports.front(), (TReport{'S', QStringLiteral("Backing up Files"), 0, 0}));
  EXPECT_EQ(reports[1], (TReport{'F', QStringLiteral("Preparing the File List..."), 0, 100}));

  // Cleared so that front() below is the first report of the restore.
  reports.clear();
  fileMan->RestoreItems(PlanFrom(backup->fileMan, QStringLiteral("/Restored")), backup->Engine());
  ExpectTree(Engine(), u"/Restored", true);
  std::vector<TAuditRecord> records = AuditRecords();
  // The log still begins with the four backup records. They must go before the sort, because both
  // runs log the same /Docs sources and sorting would mix them.
  records.erase(records.begin(), records.begin() + 4);
  std::sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.Source < b.Source; });
  EXPECT_EQ(records, Expected(loRestore, u"/Restored", true));
  EXPECT_EQ(reports.front(), (TReport{'S', QStringLiteral("Restoring the Files"), 0, 0}));
  EXPECT_TRUE(prompt.Asked().empty());
}

TEST_F(BackupTest, BelowTheAdminLevelSecuredFilesStayWhereTheyAre) {
  PutTree(Engine());
  // Both safes hold a Secured file, so each direction has one to leave behind.
  PutTree(backup->Engine());
  Engine().MakeDir(u"/Restored");
  // The backup has its own /Docs already. A separate target shows what this run copied.
  backup->Engine().MakeDir(u"/Copy");
  fileMan->KeySafe->Level = TAccessLevel::Private;

  fileMan->BackupItems(PlanFrom(*fileMan, QStringLiteral("/Copy")), backup->Engine());
  ExpectTree(backup->Engine(), u"/Copy", false);

  fileMan->RestoreItems(PlanFrom(backup->fileMan, QStringLiteral("/Restored")), backup->Engine());
  ExpectTree(Engine(), u"/Restored", false);

  std::vector<TAuditRecord> records = AuditRecords();
  // Both runs would log the Secured file with the source /Docs/secret.txt, so one count covers
  // backup and restore.
  EXPECT_EQ(std::count_if(records.begin(), records.end(),
                          [](const TAuditRecord& r) { return r.Source.ends_with(u"secret.txt"); }),
            0);
}

TEST_F(BackupTest, RestoringOverExistingFilesAsksWithTheirNames) {
  PutTree(backup->Engine());
  Engine().MakeDir(u"/Docs");
  // Sizes and seeds differ from those of the backup's versions, so an overwrite would show in the
  // bytes.
  WriteFile(Engine(), u"/Docs/empty", Pattern(9, 9));
  WriteFile(Engine(), u"/Docs/big.bin", Pattern(8, 8));
  // One answer for two conflicts: the second file, big.bin, must not ask again.
  prompt.Answer({TPromptButton::NoToAll});

  fileMan->RestoreItems(PlanFrom(backup->fileMan, QStringLiteral("/")), backup->Engine());

  ASSERT_EQ(prompt.Asked().size(), 1u);
  EXPECT_EQ(prompt.Asked()[0].text, QStringLiteral("File empty already exists!\nDo you want to overwrite it?"));
  EXPECT_EQ(ReadFile(Engine(), u"/Docs/empty"), Pattern(9, 9));
  EXPECT_EQ(ReadFile(Engine(), u"/Docs/big.bin"), Pattern(8, 8));
  // NoToAll holds back only the files that exist. This one had no counterpart and is restored.
  EXPECT_EQ(ReadFile(Engine(), u"/Docs/Deep/L2/L3/x.txt"), Pattern(3000, 2));
}

TEST_F(BackupTest, ABackupThatFillsUpStopsAtTheFirstFileThatDoesNotFit) {
  Engine().MakeDir(u"/Docs");
  backup->Engine().MakeDir(u"/Docs");
  // The bytes still free in the backup. File b gets exactly this size, and since a is copied
  // before it, b can no longer fit.
  const uint64_t left = FillUntil(backup->Engine(), 2 * kMiB);
  WriteFile(Engine(), u"/Docs/a", Pattern(100, 1));
  WriteFile(Engine(), u"/Docs/b", Pattern(left, 2));
  WriteFile(Engine(), u"/Docs/c", Pattern(10, 3));
  // The step for b gives its size as 0 although the file is large, so the listed sizes don't
  // reveal the shortage beforehand.
  const std::vector<TFileOperation> steps = {
      {u"/Docs/a", 100, eaFile, u"/Docs/a"}, {u"/Docs/b", 0, eaFile, u"/Docs/b"}, {u"/Docs/c", 10, eaFile, u"/Docs/c"}};
  prompt.Answer({TPromptButton::OK});

  fileMan->BackupItems(steps, backup->Engine());

  EXPECT_EQ(BoxTexts(),
            std::vector<QString>{QStringLiteral("Error Backing up /Docs/b to /Docs/b\nNo more free space available")});
  EXPECT_EQ(prompt.Asked()[0].type, TPromptType::Information);
  // No partial b remains, and c is missing although it has only 10 bytes: the run ended at b.
  EXPECT_EQ(Names(backup->Engine(), u"/Docs"), std::vector<WideString>{u"a"});
  EXPECT_EQ(AuditRecords(), (std::vector<TAuditRecord>{{loBackup, u"/Docs/a", u"/Docs/a"}}));

  // A file exactly as large as the free bytes does not fit either.
  WriteFile(Engine(), u"/Docs/d", Pattern(FreeBytes(backup->Engine()), 4));
  prompt.Answer({TPromptButton::OK});
  fileMan->BackupItems({{u"/Docs/d", 0, eaFile, u"/Docs/d"}}, backup->Engine());
  EXPECT_EQ(BoxTexts().back(), QStringLiteral("Error Backing up /Docs/d to /Docs/d\nNo more free space available"));
}

TEST_F(BackupTest, ARestoreThatCannotCompleteKeepsTheOldVersion) {
  struct Case {
    const char* name;
    uint64_t oldSize;
    // 0: the new version is as large as the safe's free bytes plus the old version.
    uint64_t newSize;
    bool cancel;
    const char* message;
  };
  const Case cases[] = {
      {"too large", 6 * kMiB, 0, false, "No more free space available"},
      {"cancelled", 6 * kMiB, 6 * kMiB, true, "Operation has been cancelled!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs an unfilled safe. The level and the second safe are set up again because
    // SetUp did that only for the first one.
    FreshSafe();
    fileMan->KeySafe->Level = TAccessLevel::Admin;
    backup = std::make_unique<TSecondSafe>();
    WriteFile(Engine(), u"/file", Pattern(c.oldSize, 1));
    // Measured with the old version in place, so the last check can compare against it. The
    // cancelled case leaves the safe unfilled, so that space can't be what stops it.
    const uint64_t left = c.cancel ? FreeBytes(Engine()) : FillUntil(Engine(), 3 * kMiB);
    // With 3 MiB asked to stay free and an old version of 6 MiB, the new one is about 9 MiB: more
    // than is free while the old version is kept.
    const uint64_t newSize = c.newSize ? c.newSize : left + c.oldSize;
    WriteFile(backup->Engine(), u"/file", Pattern(newSize, 2));
    if (c.cancel) CancelAt('F', 2);
    // Yes accepts the overwrite and OK closes the error box, hence two prompts with the error as
    // the second.
    prompt.Answer({TPromptButton::Yes, TPromptButton::OK});

    fileMan->RestoreItems({{u"/file", newSize, eaFile, u"/file"}}, backup->Engine());

    ASSERT_EQ(prompt.Asked().size(), 2u);
    const QString box = prompt.Asked()[1].text;
    EXPECT_TRUE(box.startsWith(QStringLiteral("Error while Restoring /file to /file\n"))) << box.toStdString();
    if (c.message) {
      EXPECT_TRUE(box.endsWith(QString::fromUtf8(c.message))) << box.toStdString();
    }
    EXPECT_EQ(ReadFile(Engine(), u"/file"), Pattern(c.oldSize, 1));
    // The same free bytes as before mean that nothing written for the new version still takes up
    // space.
    EXPECT_EQ(FreeBytes(Engine()), left);
  }
}

}  // namespace
