// The restore command over a real safe and a real backup file: the wizard driven as a user
// drives it, the files landing below the chosen folder, and the backup file left as it was.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

#include "admin/backup_file.h"
#include "admin/backup_plan.h"
#include "admin/restore_wizard.h"
#include "admin_fixture.h"
#include "fileman/support/fileops_fixture.h"
#include "ui/support/modal_driver.h"
#include "ui/widgets/action_button.h"

namespace {

using namespace AdminTesting;
using namespace FileManTesting;

// Three different times, so a restore that swaps two of them is noticed.
constexpr TTimes kTimesX{1100000000, 1100000100, 1100000200};

// If the file cannot be opened the test is marked as failed and goes on with empty bytes.
QByteArray FileBytes(const QString& path) {
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  return file.readAll();
}

class RestoreCommandTest : public AdminTest {
 protected:
  void SetUp() override {
    AdminTest::SetUp();
    LogInAs(TAccessLevel::Admin);
    // The backup: /A/x, made from the safe and then taken out of it again.
    Engine().MakeDir(u"/A");
    WriteFile(Engine(), u"/A/x", Pattern(size_t{1000}, uint8_t{1}), EFS::eaFile, kTimesX);
    // The size leaves 3 * 4096 bytes beyond the overhead, room for the folder and the file of 1000
    // bytes.
    TBackupJob job{BackupPath(), BackupOverhead::kTotal + 3 * 4096, QStringLiteral("pw"), {}};
    // Fills the job with the steps for /A and what it holds, aimed at the root of the backup.
    fileMan->BuildCopyList({QStringLiteral("/A")}, job.Operations, QStringLiteral("/"), true);
    ASSERT_TRUE(WriteBackup(*fileMan, job, QuickEngine()));
    // With /A gone from the safe, whatever a test later finds of it can only have come out of the
    // backup. /Docs and /Other are made afterwards, so the backup does not hold them.
    fileMan->DeleteItem(u"/A", true);
    Engine().MakeDir(u"/Docs");
    Engine().MakeDir(u"/Other");
  }

  QString BackupPath() const { return host.Q("b.tvb"); }

  // Page2 filled and left: the backup mounted on Page3.
  static void OpenBackup(TfmRestore& wizard, const QString& path, const QString& passphrase) {
    // The first Next leaves the opening page. The passphrase is typed as keystrokes, which add to
    // what the box holds, so it has to be empty.
    wizard.btNext->click();
    wizard.edSource->setText(path);
    QTest::keyClicks(wizard.edBackupPass, passphrase);
    wizard.btNext->click();
  }

  static void ChooseDestination(TfmRestore& wizard, const QString& folder) {
    ASSERT_EQ(wizard.ActivePage(), wizard.Page4);
    // The destination is the tree's current item, not a checked one. The folder is looked up
    // first, so a wrong path fails here with its name and not later in the wizard.
    TFileTreeItem* node = Node(wizard.DestFileTree, folder);
    ASSERT_NE(node, nullptr) << folder.toStdString();
    wizard.DestFileTree->setCurrentItem(node);
    wizard.btNext->click();
    ASSERT_EQ(wizard.ActivePage(), wizard.Page5);
  }

  // Handed to the command by the tests that run it. Those that make a TfmRestore themselves set
  // its BackupEngineSettings instead.
  TAdminCommandSettings settings = QuickCommands();
};

TEST_F(RestoreCommandTest, FileLandsBelowTheChosenFolderWithItsTimes) {
  WhenModalShown<TfmRestore>([&](TfmRestore& wizard) {
    OpenBackup(wizard, BackupPath(), QStringLiteral("pw"));
    ASSERT_EQ(wizard.ActivePage(), wizard.Page3);
    wizard.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    wizard.btNext->click();
    ChooseDestination(wizard, QStringLiteral("/Docs"));
    EXPECT_EQ(wizard.lbLocation->text(), QStringLiteral("/Docs"));
    wizard.btNext->click();  // Finish
  });
  ASSERT_TRUE(RunRestoreCommand(*fileMan, nullptr, settings));
  // The path inside the backup is kept below the chosen folder: /A/x lands at /Docs/A/x, and
  // nothing appears at its old place.
  EXPECT_EQ(ReadFile(Engine(), u"/Docs/A/x"), Pattern(size_t{1000}, uint8_t{1}));
  EXPECT_EQ(TimesOf(Engine(), u"/Docs/A/x"), kTimesX);
  EXPECT_FALSE(Engine().Exists(u"/A"));
  // The backup was only read: no audit log or anything else appeared in it.
  TMountedBackup backup(BackupPath(), "pw");
  EXPECT_EQ(Names(backup.engine, u"/"), (std::vector<WideString>{u"A"}));
}

TEST_F(RestoreCommandTest, BackToTheDestinationAndAnotherFolderRestoresThere) {
  WhenModalShown<TfmRestore>([&](TfmRestore& wizard) {
    OpenBackup(wizard, BackupPath(), QStringLiteral("pw"));
    wizard.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    wizard.btNext->click();
    ChooseDestination(wizard, QStringLiteral("/Docs"));
    // Back leads from Page5 to Page4, where the steps for /Docs have already been made once.
    wizard.btBack->click();
    ChooseDestination(wizard, QStringLiteral("/Other"));
    EXPECT_EQ(wizard.lbLocation->text(), QStringLiteral("/Other"));
    ASSERT_FALSE(wizard.Operations.empty());
    // The destinations are worked out again for the new folder. The file is the last step because
    // its folder has to exist first.
    EXPECT_EQ(wizard.Operations.back().Destination, u"/Other/A/x");
    wizard.btNext->click();
  });
  ASSERT_TRUE(RunRestoreCommand(*fileMan, nullptr, settings));
  EXPECT_TRUE(Engine().Exists(u"/Other/A/x"));
  // The first choice leaves no trace: planning alone creates nothing in the safe.
  EXPECT_FALSE(Engine().Exists(u"/Docs/A"));
}

TEST_F(RestoreCommandTest, WrongPassphraseSaysSoAndLeavesTheBackupUntouched) {
  // The whole file is kept for a byte by byte comparison, so even a small change by the failed
  // mount would show.
  const QByteArray before = FileBytes(BackupPath());
  answerer.Answer({DialogButton::OK});
  WhenModalShown<TfmRestore>(
      [&](TfmRestore& wizard) { OpenBackup(wizard, BackupPath(), QStringLiteral("not the passphrase")); });
  // Nothing was restored, so the command returns false; the reason has been told in one box.
  EXPECT_FALSE(RunRestoreCommand(*fileMan, nullptr, settings));
  ASSERT_EQ(answerer.AskedTexts().size(), 1);
  EXPECT_TRUE(answerer.AskedTexts()[0].startsWith(QStringLiteral("Error mounting the Backup File!.\n")));
  EXPECT_TRUE(answerer.AskedTexts()[0].contains(QStringLiteral("Passphrase is wrong")));
  EXPECT_EQ(FileBytes(BackupPath()), before);
}

TEST_F(RestoreCommandTest, CancelCopiesNothingAndReleasesTheBackup) {
  WhenModalShown<TfmRestore>([&](TfmRestore& wizard) {
    OpenBackup(wizard, BackupPath(), QStringLiteral("pw"));
    // The backup is mounted from Page3 on, so Cancel has something to release.
    ASSERT_TRUE(wizard.BackupFileMan->Mounted);
    wizard.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    wizard.btCancel->click();
  });
  EXPECT_FALSE(RunRestoreCommand(*fileMan, nullptr, settings));
  // A checked tree alone copies nothing, neither below a chosen folder nor back to the old place.
  EXPECT_FALSE(Engine().Exists(u"/A"));
  // Unmounted and closed: the file can be opened again at once.
  TMountedBackup backup(BackupPath(), "pw");
  EXPECT_EQ(Names(backup.engine, u"/"), (std::vector<WideString>{u"A"}));
}

TEST_F(RestoreCommandTest, AnotherBackupFileIsMountedInPlaceOfTheFirst) {
  // A second backup holding /Docs only.
  const QString second = host.Q("second.tvb");
  // A single step, the empty folder, so one allowance of 4096 bytes is enough.
  TBackupJob job{second, BackupOverhead::kTotal + 4096, QStringLiteral("pw2"), {}};
  fileMan->BuildCopyList({QStringLiteral("/Docs")}, job.Operations, QStringLiteral("/"), true);
  ASSERT_TRUE(WriteBackup(*fileMan, job, QuickEngine()));

  TfmRestore wizard;
  // The engine settings have to be in place before the first mount, which happens on leaving
  // Page2.
  wizard.BackupEngineSettings = QuickEngine();
  wizard.SetFileMan(fileMan.get());
  wizard.show();
  OpenBackup(wizard, BackupPath(), QStringLiteral("pw"));
  ASSERT_EQ(wizard.ActivePage(), wizard.Page3);
  // The root's first child tells which backup is mounted: "A" for the first file, "Docs" for the
  // second.
  EXPECT_EQ(wizard.FileTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("A"));
  wizard.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
  // Back with the same file and another passphrase: nothing is mounted again, the marks stay.
  wizard.btBack->click();
  // This passphrase is wrong, yet no message comes, because with the same path the mounted backup
  // is kept.
  wizard.edBackupPass->setText(QStringLiteral("anything"));
  wizard.btNext->click();
  EXPECT_EQ(wizard.FileTree->topLevelItem(0)->checkState(0), Qt::Checked);
  // Back and another file: the second backup, nothing checked.
  wizard.btBack->click();
  wizard.edSource->setText(second);
  // A new path needs its own passphrase; setText replaces the wrong one left in the box.
  wizard.edBackupPass->setText(QStringLiteral("pw2"));
  wizard.btNext->click();
  ASSERT_EQ(wizard.ActivePage(), wizard.Page3);
  EXPECT_EQ(wizard.FileTree->topLevelItem(0)->child(0)->text(0), QStringLiteral("Docs"));
  EXPECT_EQ(wizard.FileTree->topLevelItem(0)->checkState(0), Qt::Unchecked);
}

TEST_F(RestoreCommandTest, LeavingPagesWithoutTheirChoicesIsRefused) {
  TfmRestore wizard;
  wizard.BackupEngineSettings = QuickEngine();
  wizard.SetFileMan(fileMan.get());
  wizard.show();
  wizard.btNext->click();
  // One answer for each refusal, in the order of the steps below: no backup file, no passphrase,
  // no destination.
  answerer.Answer({DialogButton::OK, DialogButton::OK, DialogButton::OK});
  wizard.btNext->click();
  wizard.edSource->setText(BackupPath());
  wizard.btNext->click();
  EXPECT_EQ(wizard.ActivePage(), wizard.Page2);
  wizard.edBackupPass->setText(QStringLiteral("pw"));
  wizard.btNext->click();
  // The first Next mounts the backup and the second leaves Page3, which is allowed with nothing
  // checked.
  wizard.btNext->click();
  ASSERT_EQ(wizard.ActivePage(), wizard.Page4);
  wizard.btNext->click();
  EXPECT_EQ(wizard.ActivePage(), wizard.Page4);
  EXPECT_EQ(answerer.AskedTexts(), QStringList({QStringLiteral("Please specify the Backup File to restore from!"),
                                                QStringLiteral("Please specify the Backup Passphrase!"),
                                                QStringLiteral("Please specify the the destination Folder!")}));
  // The empty path finds the root node. Choosing the root is a valid choice and gives "/", unlike
  // having chosen nothing, which was refused just before.
  ChooseDestination(wizard, QString());
  EXPECT_EQ(wizard.GetDestination(), QStringLiteral("/"));
}

}  // namespace
