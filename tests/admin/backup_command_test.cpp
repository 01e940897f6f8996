// The backup command over a real safe: the wizard driven as a user drives it, the backup file
// made, and then mounted with its passphrase to see what it holds.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "admin/backup_file.h"
#include "admin/backup_plan.h"
#include "admin/backup_wizard.h"
#include "admin_fixture.h"
#include "fileman/support/fileops_fixture.h"
#include "platform/wide_exception.h"
#include "ui/support/modal_driver.h"
#include "ui/widgets/action_button.h"

namespace {

using namespace AdminTesting;
using namespace FileManTesting;

// The three times of a file all differ, and the two files share none, so a swapped or mixed-up
// time would show.
constexpr FileManTesting::TTimes kTimesX{1100000000, 1100000100, 1100000200};
constexpr FileManTesting::TTimes kTimesS{1200000000, 1200000100, 1200000200};

class BackupCommandTest : public AdminTest {
 protected:
  // The safe holds one folder with a plain and a Secured file, and a file at the top. Sizes of
  // 1000, 3000 and 10 bytes let a wrong estimate be traced to the file that was counted or left
  // out.
  void SetUp() override {
    AdminTest::SetUp();
    Engine().MakeDir(u"/A");
    WriteFile(Engine(), u"/A/x", Pattern(size_t{1000}, uint8_t{1}), EFS::eaFile | EFS::eaArchive, kTimesX);
    WriteFile(Engine(), u"/A/s", Pattern(size_t{3000}, uint8_t{2}), EFS::eaFile | EFS::eaSecured, kTimesS);
    WriteFile(Engine(), u"/top.txt", Pattern(size_t{10}, uint8_t{3}));
  }

  // Drives the wizard: everything checked, the backup "b" in the host folder under "pw".
  void PlanBackup(uint64_t& estimate, QString& contents, const QString& name = QStringLiteral("b")) {
    // Nothing runs yet: the lambda is called when the command shows the wizard. The results go out
    // by reference, so the caller's variables must live until then, while the name is copied
    // because the parameter is gone once PlanBackup returns.
    WhenModalShown<TfmBackup>([&, name](TfmBackup& wizard) {
      wizard.btNext->click();
      ASSERT_EQ(wizard.ActivePage(), wizard.Page2);
      Node(wizard.FileTree, QStringLiteral("/A"));  // expanded once, as a user looks in
      // Checking the root marks the whole tree below it.
      wizard.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
      wizard.btNext->click();
      wizard.edDestination->setText(host.Q());
      wizard.edBackupName->setText(name);
      wizard.btNext->click();
      QTest::keyClicks(wizard.edBackupPass, QStringLiteral("pw"));
      QTest::keyClicks(wizard.edConfirmation, QStringLiteral("pw"));
      wizard.btNext->click();
      ASSERT_EQ(wizard.ActivePage(), wizard.Page5);
      // Estimate and summary are read on the last page, before Finish ends the wizard.
      estimate = wizard.EstimatedSize;
      contents = wizard.lbContents->text();
      wizard.btNext->click();  // Finish
    });
  }

  // The wizard is given the bare name "b" and adds the extension itself.
  QString BackupPath() const { return host.Q("b.tvb"); }
  // A folder weighs what its directory file holds.
  uint64_t FolderSize() {
    uint64_t size = 0;
    Engine().GetSizeByPath(u"/A", size);
    return size;
  }
};

TEST_F(BackupCommandTest, AdminBackupHoldsEveryFileWithTimesAndAttributes) {
  LogInAs(TAccessLevel::Admin);
  uint64_t estimate = 0;
  QString contents;
  PlanBackup(estimate, contents);
  ASSERT_TRUE(RunBackupCommand(*fileMan, nullptr, QuickCommands()));

  // Secured files are counted apart from the others: /A/x and /top.txt make the two Files, /A/s
  // the one Secured.
  EXPECT_EQ(contents, QStringLiteral("1 Folders, 2 Files, 1 Secured"));
  // The contents weigh 4010 bytes plus the folder's own size. Each of the four steps, the folder
  // included, adds 4096 bytes, and the fixed overhead comes on top.
  EXPECT_EQ(estimate, FolderSize() + 1000 + 3000 + 10 + 4 * 4096 + BackupOverhead::kTotal);
  // The finished file has the size planned from the estimate; it is not cut down to what was
  // really copied.
  EXPECT_EQ(static_cast<uint64_t>(QFileInfo(BackupPath()).size()), BackupContainerSize(estimate));
  TMountedBackup backup(BackupPath(), "pw");
  EXPECT_EQ(Names(backup.engine, u"/"), (std::vector<WideString>{u"A", u"top.txt"}));
  // Entries come in the order they were copied, x before s, not by name.
  EXPECT_EQ(Names(backup.engine, u"/A"), (std::vector<WideString>{u"x", u"s"}));
  EXPECT_EQ(ReadFile(backup.engine, u"/A/x"), Pattern(size_t{1000}, uint8_t{1}));
  EXPECT_EQ(ReadFile(backup.engine, u"/A/s"), Pattern(size_t{3000}, uint8_t{2}));
  EXPECT_EQ(TimesOf(backup.engine, u"/A/x"), kTimesX);
  EXPECT_EQ(TimesOf(backup.engine, u"/A/s"), kTimesS);
  EXPECT_EQ(backup.engine.GetAttributes(u"/A/x"), EFS::eaFile | EFS::eaArchive);
  EXPECT_EQ(backup.engine.GetAttributes(u"/A/s"), EFS::eaFile | EFS::eaSecured);
  // For the folder just the directory bit is tested, while the files must match their attributes
  // exactly.
  EXPECT_TRUE(backup.engine.GetAttributes(u"/A") & EFS::eaDirectory);
  // One Backup record per file copied, none per folder.
  std::vector<TAuditRecord> backups;
  for (const TAuditRecord& record : AuditRecords()) {
    if (record.Operation == loBackup) backups.push_back(record);
  }
  EXPECT_EQ(backups.size(), 3u);
}

TEST_F(BackupCommandTest, PublicBackupLeavesSecuredFilesOut) {
  LogInAs(TAccessLevel::Public);
  uint64_t estimate = 0;
  QString contents;
  // The answer has to wait in the queue before the command runs, because the notice comes up while
  // the wizard is being driven.
  answerer.Answer({DialogButton::OK});  // the notice that Secured files stay out
  PlanBackup(estimate, contents);
  ASSERT_TRUE(RunBackupCommand(*fileMan, nullptr, QuickCommands()));

  EXPECT_TRUE(answerer.AskedTexts().join(u'\n').contains(QStringLiteral("Secured Files can be exported only")));
  // The summary still mentions the Secured file, though it will not be copied.
  EXPECT_EQ(contents, QStringLiteral("1 Folders, 2 Files, 1 Secured"));
  // Without /A/s both its 3000 bytes and its 4096-byte allowance drop out, leaving three steps.
  EXPECT_EQ(estimate, FolderSize() + 1000 + 10 + 3 * 4096 + BackupOverhead::kTotal);
  EXPECT_EQ(static_cast<uint64_t>(QFileInfo(BackupPath()).size()), BackupContainerSize(estimate));
  TMountedBackup backup(BackupPath(), "pw");
  EXPECT_EQ(Names(backup.engine, u"/A"), (std::vector<WideString>{u"x"}));
  EXPECT_EQ(TimesOf(backup.engine, u"/A/x"), kTimesX);
  EXPECT_EQ(backup.engine.GetAttributes(u"/A/x"), EFS::eaFile | EFS::eaArchive);
}

TEST_F(BackupCommandTest, CancelledBackupLeavesNoFile) {
  LogInAs(TAccessLevel::Admin);
  // The first report is "Preparing the File List...", the second the first file's.
  CancelAt('F', 1);
  uint64_t estimate = 0;
  QString contents;
  answerer.Answer({DialogButton::OK});  // "Operation has been cancelled!"
  PlanBackup(estimate, contents);
  // A cancelled backup returns false and does not throw. The unfinished file must be gone, as it
  // could be taken for a complete backup.
  EXPECT_FALSE(RunBackupCommand(*fileMan, nullptr, QuickCommands()));
  EXPECT_FALSE(QFile::exists(BackupPath()));
}

TEST_F(BackupCommandTest, BackupThatFailsHalfWayLeavesNoFile) {
  LogInAs(TAccessLevel::Admin);
  // 18 MiB, far beyond the small container planned below.
  WriteFile(Engine(), u"/huge", Pattern(size_t{18 << 20}, uint8_t{4}));
  // A plan whose estimate leaves no room for the large file: the copy fails at it.
  TBackupJob job{BackupPath(),
                 BackupOverhead::kTotal,
                 QStringLiteral("pw"),
                 {{u"/top.txt", 10, EFS::eaFile, u"/top.txt"}, {u"/huge", 18 << 20, EFS::eaFile, u"/huge"}}};
  answerer.Answer({DialogButton::OK});  // "Error Backing up ..."
  // /top.txt is copied first and fits, so the failure comes in the middle of the work. A failed
  // copy is told in a box and gives false, unlike a failure to create the file, which throws.
  EXPECT_FALSE(WriteBackup(*fileMan, job, QuickEngine()));
  EXPECT_TRUE(answerer.AskedTexts().join(u'\n').contains(QStringLiteral("Error Backing up")));
  EXPECT_FALSE(QFile::exists(BackupPath()));
}

TEST_F(BackupCommandTest, DiskTooSmallForTheBackupSaysSoAndLeavesNoFile) {
  // A disk of 1 MiB cannot take even a backup file of the fixed overhead alone. Mounting it needs
  // rights that not each machine grants, so the test is skipped without them.
  const TSmallDisk disk(1024 * 1024);
  if (!disk.Mounted()) GTEST_SKIP() << "no right to mount a small disk";
  LogInAs(TAccessLevel::Admin);
  const QString path = disk.Folder().Q("b.tvb");
  TBackupJob job{path, BackupOverhead::kTotal, QStringLiteral("pw"), {{u"/top.txt", 10, EFS::eaFile, u"/top.txt"}}};
  // The file cannot be created at its full size, which throws before any copying starts. Reaching
  // the line after WriteBackup is therefore a failure in itself.
  try {
    WriteBackup(*fileMan, job, QuickEngine());
    ADD_FAILURE() << "the backup was made on a disk too small for it";
  } catch (const EWideException& error) {
    EXPECT_TRUE(QString::fromStdU16String(error.Message).startsWith(QStringLiteral("Error creating the Backup File")));
  }
  EXPECT_FALSE(QFile::exists(path));
}

TEST_F(BackupCommandTest, AFileThatTookTheNameAfterTheWizardIsNeitherReplacedNorRemoved) {
  LogInAs(TAccessLevel::Admin);
  // Calling WriteBackup directly leaves out the wizard's own check for an existing file, as if the
  // name had been taken after that check. Closing the file makes its content reach the disk first.
  QFile other(BackupPath());
  ASSERT_TRUE(other.open(QIODevice::WriteOnly));
  other.write("someone else's");
  other.close();
  TBackupJob job{BackupPath(), BackupOverhead::kTotal, QStringLiteral("pw"), {{u"/top.txt", 10, EFS::eaFile, u"/top.txt"}}};
  try {
    WriteBackup(*fileMan, job, QuickEngine());
    ADD_FAILURE() << "the backup replaced a file it did not make";
  } catch (const EWideException& error) {
    // System error 17 is EEXIST on Linux: creation refuses a name already in use. The message
    // carries the full path.
    EXPECT_EQ(QString::fromStdU16String(error.Message),
              QStringLiteral("Error creating the Backup File %1!\nSystem error 17: File exists").arg(BackupPath()));
  }
  // The content must have survived both the attempt and the clean-up after the failure, which may
  // remove just a file the backup itself made.
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
}

TEST_F(BackupCommandTest, WizardRefusesBadNamesExistingFilesAndForeignPassphrases) {
  LogInAs(TAccessLevel::Admin);
  QFile existing(host.Q("taken.tvb"));
  // Opening for writing is enough to create the empty file.
  ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
  existing.close();
  TfmBackup wizard;
  wizard.SetFileMan(fileMan.get());
  wizard.show();
  // Two steps lead to Page3; Page2 can be left with nothing checked.
  wizard.btNext->click();
  wizard.btNext->click();
  ASSERT_EQ(wizard.ActivePage(), wizard.Page3);
  wizard.edDestination->setText(host.Q());
  // The first three names could lead out of the chosen folder. "taken" is a proper name, but
  // taken.tvb exists there. Each try shows one message and stays on the page.
  for (const char* name : {"../escape", "sub/name", "..", "taken"}) {
    answerer.Answer({DialogButton::OK});
    wizard.edBackupName->setText(QString::fromUtf8(name));
    wizard.btNext->click();
    EXPECT_EQ(wizard.ActivePage(), wizard.Page3) << name;
  }
  wizard.edBackupName->setText(QStringLiteral("fresh"));
  wizard.btNext->click();
  ASSERT_EQ(wizard.ActivePage(), wizard.Page4);
  // Cyrillic letters have no place in Windows-1252, the code page passphrases are turned into. The
  // wizard refuses them and stays on the page, since letters replaced by substitutes would make a
  // different passphrase.
  const QString foreign = QStringLiteral("пароль");
  wizard.edBackupPass->setText(foreign);
  wizard.edConfirmation->setText(foreign);
  answerer.Answer({DialogButton::OK});
  wizard.btNext->click();
  EXPECT_EQ(wizard.ActivePage(), wizard.Page4);
  EXPECT_TRUE(answerer.AskedTexts().constLast().contains(QStringLiteral("Windows-1252")));
  // The conversion gives no value at all instead of a partly converted passphrase.
  EXPECT_FALSE(BackupPassphraseBytes(foreign).has_value());
}

TEST_F(BackupCommandTest, StepListIsRebuiltOnlyAfterACheckBoxChanged) {
  LogInAs(TAccessLevel::Admin);
  TfmBackup wizard;
  wizard.SetFileMan(fileMan.get());
  wizard.show();
  wizard.btNext->click();
  // One file alone is checked, so the first list has a single step.
  Node(wizard.FileTree, QStringLiteral("/top.txt"))->setCheckState(0, Qt::Checked);
  wizard.btNext->click();
  wizard.edDestination->setText(host.Q());
  wizard.edBackupName->setText(QStringLiteral("b"));
  wizard.btNext->click();
  wizard.edBackupPass->setText(QStringLiteral("pw"));
  wizard.edConfirmation->setText(QStringLiteral("pw"));
  wizard.btNext->click();
  ASSERT_EQ(wizard.Operations.size(), 1u);
  EXPECT_EQ(wizard.lbContents->text(), QStringLiteral("0 Folders, 1 Files, 0 Secured"));
  // Three steps back, from Page5 to the tree on Page2. The entries on the pages between stay
  // filled in.
  for (int i = 0; i < 3; ++i) wizard.btBack->click();
  ASSERT_EQ(wizard.ActivePage(), wizard.Page2);
  // A folder never expanded comes whole: the folder and both files inside.
  Node(wizard.FileTree, QString())->child(0)->setCheckState(0, Qt::Checked);
  for (int i = 0; i < 3; ++i) wizard.btNext->click();
  // The folder, x, s and /top.txt. Adding to the old list instead of replacing it would give five
  // steps, with /top.txt twice.
  EXPECT_EQ(wizard.Operations.size(), 4u);
  EXPECT_EQ(wizard.lbContents->text(), QStringLiteral("1 Folders, 2 Files, 1 Secured"));
}

}  // namespace
