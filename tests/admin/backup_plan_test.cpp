// The backup wizard's plain rules: which names may name a backup file, how its path is made and
// shown, and what a step list counts and weighs.
#include "admin/backup_plan.h"

#include <gtest/gtest.h>

#include "engine/efilesystem.h"

namespace {

// A slash or backslash is refused wherever it stands, as are the empty name and the names "." and
// "..". Dots within a longer name do no harm, so "my..backup" and ".hidden" pass.
TEST(BackupPlanTest, NamesThatCouldLeaveTheFolderAreRefused) {
  const struct {
    const char* name;
    bool valid;
  } cases[] = {{"backup", true}, {"my..backup", true}, {".hidden", true}, {"", false},     {".", false},
               {"..", false},    {"../x", false},      {"a/b", false},    {"a\\b", false}, {"/abs", false}};
  for (const auto& c : cases) EXPECT_EQ(IsValidBackupName(QString::fromUtf8(c.name)), c.valid) << c.name;
}

TEST(BackupPlanTest, PathsOfAnyLengthAreKeptWhole) {
  EXPECT_EQ(CombinePath(QStringLiteral("/media/stick"), QStringLiteral("b.tvb")), QStringLiteral("/media/stick/b.tvb"));
  // The root already ends in a slash and gets no second one.
  EXPECT_EQ(CombinePath(QStringLiteral("/"), QStringLiteral("b.tvb")), QStringLiteral("/b.tvb"));
  // Without a folder there is no path: "/b.tvb" would quietly point to the root.
  EXPECT_EQ(CombinePath(QString(), QStringLiteral("b.tvb")), QString());
  // 301 characters of folder and 6 for "/b.tvb" give 307, none of them cut.
  const QString deep = QStringLiteral("/") + QString(300, u'd');
  EXPECT_EQ(CombinePath(deep, QStringLiteral("b.tvb")), deep + QStringLiteral("/b.tvb"));
}

TEST(BackupPlanTest, CompactPathKeepsTheLastPartWithinTheLimit) {
  EXPECT_EQ(CompactPath(QStringLiteral("/short/path"), 40), QStringLiteral("/short/path"));
  const QString longPath = QStringLiteral("/home/someone/a rather long folder name/backups");
  const QString compact = CompactPath(longPath, 40);
  // The result stays below the limit of 40. ".../backups" takes 11 of the 39 characters, which
  // leaves 28 for the start of the 47-character path.
  EXPECT_EQ(compact.size(), 39);
  EXPECT_TRUE(compact.endsWith(QStringLiteral(".../backups"))) << compact.toStdString();
  EXPECT_TRUE(compact.startsWith(QStringLiteral("/home/some")));
  // A last part of 80 characters is too long by itself, and the limit wins over keeping it whole.
  EXPECT_LE(CompactPath(QStringLiteral("/x/") + QString(80, u'n'), 40).size(), 39);
}

TEST(BackupPlanTest, SummaryCountsAndDropsSecuredBelowAdmin) {
  const std::vector<TFileOperation> planned = {
      {u"/A", 4096, EFS::eaDirectory, u"/A"},
      {u"/A/x", 1000, EFS::eaFile, u"/A/x"},
      {u"/A/s", 5000, EFS::eaFile | EFS::eaSecured, u"/A/s"},
      {u"/big", uint64_t{5} << 30, EFS::eaFile, u"/big"},
  };
  // SummariseSteps changes the list it is given, so each call works on a fresh copy of the plan.
  std::vector<TFileOperation> steps = planned;
  TStepSummary admin = SummariseSteps(steps, true);
  EXPECT_EQ(steps.size(), 4u);
  EXPECT_EQ(admin.Folders, 1);
  EXPECT_EQ(admin.Files, 2);
  EXPECT_EQ(admin.Secured, 1);
  // Each step adds 4096 bytes to its own size, here 4 * 4096 = 16384. The 5 GiB file takes the sum
  // beyond 32 bits, so a narrower total would wrap.
  EXPECT_EQ(admin.Size, 4096 + 1000 + 5000 + (uint64_t{5} << 30) + 4 * 4096);

  steps = planned;
  TStepSummary below = SummariseSteps(steps, false);
  ASSERT_EQ(steps.size(), 3u);
  // The Secured step is taken out and the others keep their order, which moves /big from index 3
  // to 2.
  EXPECT_EQ(steps[2].Source, u"/big");
  // The dropped file still counts as Secured, so the user can be told about it, but it adds
  // nothing to the size.
  EXPECT_EQ(below.Secured, 1);
  EXPECT_EQ(below.Files, 2);
  EXPECT_EQ(below.Size, 4096 + 1000 + (uint64_t{5} << 30) + 3 * 4096);
}

TEST(BackupPlanTest, ContainerSizeIsTheEstimateInWholeBlocks) {
  // The container rounds down: the odd 1000 bytes are dropped and 4096 plus the overhead remains.
  // A size already in whole blocks, such as 8192, stays the same.
  const uint64_t estimate = 1000 + 4096 + BackupOverhead::kTotal;
  EXPECT_EQ(BackupContainerSize(estimate), estimate - 1000);
  EXPECT_EQ(BackupContainerSize(8192), 8192u);
}

}  // namespace
