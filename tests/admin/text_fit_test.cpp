// The administration windows show their texts whole, in English and German, at the default font
// and at 13 points, filled with a file five folders deep; and they work from the keyboard.
#include "ui/support/text_fit.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>
#include <QTreeView>

#include "admin/about_box.h"
#include "admin/audit_log_model.h"
#include "admin/audit_log_viewer.h"
#include "admin/backup_wizard.h"
#include "admin/restore_wizard.h"
#include "admin_fixture.h"
#include "fileman/support/fileops_fixture.h"
#include "ui/support/modal_driver.h"
#include "ui/widgets/action_button.h"

namespace {

using namespace AdminTesting;
using namespace FileManTesting;

// Each test opens administration windows over a test safe that holds a file with a long path. The
// first two go through kFitCases and pass each shown window or wizard page to TextFitProblems. The
// other three send key events, mostly to the focused widget, and check which page, field or result
// follows.
class AdminTextFitTest : public AdminTest {
 protected:
  void SetUp() override {
    // The fixture of the base class is set up first; the log-in and the deep file build on it.
    AdminTest::SetUp();
    LogInAs(TAccessLevel::Admin);
    deepFile = MakeDeepFile(Engine());
  }

  // Joined into one string, so that "" means a clean fit and a failed comparison prints each
  // problem on its own line.
  static std::string Problems(QWidget* window) { return TextFitProblems(window).join(u'\n').toStdString(); }

  // Every node of the tree expanded, down to the deep file.
  static void ExpandAll(QTreeWidget* tree) { Node(tree, LongSafeFolder() + u'/' + LongFileName()); }

  // Each page of the wizard checked as it is shown.
  static void CheckPages(TAdminWizard& wizard, const QString& name) {
    // The pages are switched directly and not through Next, so whatever a page shows must be
    // filled in before this is called.
    for (int page = 0; page < wizard.Pages->count(); ++page) {
      wizard.Pages->setCurrentIndex(page);
      // Layout events still waiting are delivered before the texts are measured.
      QApplication::processEvents();
      // The index counts from 0 and the message from 1: index 4 is reported as page 5.
      EXPECT_EQ(Problems(&wizard), "") << name.toStdString() << ", page " << page + 1;
    }
  }

  // The audit log test also uses this path, to give an entry a long text.
  WideString deepFile;
};

TEST_F(AdminTextFitTest, BackupAndRestoreWizards) {
  const QString backupPath = host.Q("fit.tvb");
  // Made once before the loop; the restore wizard of each pass reads this same file.
  ASSERT_TRUE(BackUpWholeSafe(backupPath));
  for (const FitCase& fitCase : kFitCases) {
    // Declared before the windows, so they are built while the case is in force and destroyed
    // before it ends.
    FitCaseScope scope(fitCase);
    TfmBackup backup;
    backup.SetFileMan(fileMan.get());
    backup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&backup));
    backup.btNext->click();
    ExpandAll(backup.FileTree);
    backup.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    backup.edDestination->setText(host.Q() + QStringLiteral("/") + LongSafeFolder());
    backup.edBackupPass->setText(QStringLiteral("pw"));
    backup.edConfirmation->setText(QStringLiteral("pw"));
    // Goes straight to the last page, past the steps between.
    backup.Pages->setCurrentWidget(backup.Page5);
    backup.acNextExecute();  // the summary, made as on entering the page
    backup.acBackExecute();
    backup.acNextExecute();
    CheckPages(backup, scope.Name());

    TfmRestore restore;
    restore.BackupEngineSettings = QuickEngine();
    restore.SetFileMan(fileMan.get());
    restore.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restore));
    restore.btNext->click();
    restore.edSource->setText(backupPath);
    restore.edBackupPass->setText(QStringLiteral("pw"));
    restore.btNext->click();
    // Everything below needs the tree of the opened backup, so the test stops here if the source
    // or passphrase was not taken.
    ASSERT_EQ(restore.ActivePage(), restore.Page3);
    ExpandAll(restore.FileTree);
    restore.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    restore.btNext->click();
    ExpandAll(restore.DestFileTree);
    // A deep destination, so that the page after it has a long path to show.
    restore.DestFileTree->setCurrentItem(Node(restore.DestFileTree, LongSafeFolder()));
    restore.btNext->click();
    ASSERT_EQ(restore.ActivePage(), restore.Page5);
    CheckPages(restore, scope.Name());
  }
}

TEST_F(AdminTextFitTest, AuditLogViewerDetailsAndAboutBox) {
  fileMan->BeginLogSession();
  fileMan->AddLogEntry(loUpload, u"/home/someone/Documents/" + LongFileName().toStdU16String(), deepFile);
  fileMan->AddLogEntry(loCreateFolder, LongFileName().toStdU16String(), u"/");
  // Flushed before a viewer opens, since the test relies on row 0 being there.
  fileMan->FlushLog();
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    TfmAuditLog viewer;
    viewer.FileMan = fileMan.get();
    viewer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
    EXPECT_EQ(Problems(&viewer), "") << scope.Name().toStdString();
    viewer.LogView->setCurrentIndex(viewer.Model->index(0, 0));
    // Set up before the trigger, because the modal dialog runs inside it. The checks are EXPECT
    // and not ASSERT: an ASSERT would leave the lambda before accept() and the dialog would stay
    // open.
    WhenModalShown<TfmEventDetails>([&](TfmEventDetails& details) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(&details));
      EXPECT_EQ(Problems(&details), "") << scope.Name().toStdString();
      details.accept();
    });
    viewer.acDetails->trigger();

    TfmAbout about;
    about.SetSerial(QStringLiteral("0000060123456789"));
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    EXPECT_EQ(Problems(&about), "") << scope.Name().toStdString();
  }
}

// A backup planned with keys alone: Return for Next, Space to check, typing into the fields.
TEST_F(AdminTextFitTest, BackupWizardWorksFromTheKeyboard) {
  TfmBackup wizard;
  wizard.SetFileMan(fileMan.get());
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  // Without an active window focusWidget() can be null, and the key clicks below would have no
  // target.
  QApplication::setActiveWindow(&wizard);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page2);
  ASSERT_EQ(QApplication::focusWidget(), wizard.FileTree);
  // Home makes the first row current, so Space checks the top item and with it gives the wizard
  // something to back up.
  QTest::keyClick(wizard.FileTree, Qt::Key_Home);
  QTest::keyClick(wizard.FileTree, Qt::Key_Space);
  EXPECT_EQ(wizard.FileTree->topLevelItem(0)->checkState(0), Qt::Checked);
  QTest::keyClick(wizard.FileTree, Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page3);
  wizard.edDestination->setText(host.Q());  // the folder picker is the desktop's own window
  // Tab from the folder's button reaches the name.
  wizard.btBrowse->setFocus();
  QTest::keyClick(wizard.btBrowse, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), wizard.edBackupName);
  QTest::keyClicks(wizard.edBackupName, QStringLiteral("keys"));
  QTest::keyClick(wizard.edBackupName, Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page4);
  ASSERT_EQ(QApplication::focusWidget(), wizard.edBackupPass);
  QTest::keyClicks(wizard.edBackupPass, QStringLiteral("pw"));
  QTest::keyClick(wizard.edBackupPass, Qt::Key_Tab);
  // Sent to whichever widget Tab reached, so the tab order is tested too: the second passphrase
  // has to land in the confirmation for Page5 to follow.
  QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("pw"));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page5);
  EXPECT_FALSE(wizard.Operations.empty());
  // Return on the last page finishes the wizard, which shows as Accepted.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// A restore chosen with keys alone: the passphrase typed, Space to check, arrows to the folder.
TEST_F(AdminTextFitTest, RestoreWizardWorksFromTheKeyboard) {
  const QString backupPath = host.Q("keys.tvb");
  ASSERT_TRUE(BackUpWholeSafe(backupPath));
  TfmRestore wizard;
  // Set before the wizard opens the backup on leaving Page2.
  wizard.BackupEngineSettings = QuickEngine();
  wizard.SetFileMan(fileMan.get());
  wizard.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&wizard));
  QApplication::setActiveWindow(&wizard);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page2);
  wizard.edSource->setText(backupPath);  // the file picker is the desktop's own window
  wizard.btBrowse->setFocus();
  QTest::keyClick(wizard.btBrowse, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), wizard.edBackupPass);
  QTest::keyClicks(wizard.edBackupPass, QStringLiteral("pw"));
  QTest::keyClick(wizard.edBackupPass, Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page3);
  // The tree must already have the focus on entering the page, or Home and Space would need a Tab
  // first.
  ASSERT_EQ(QApplication::focusWidget(), wizard.FileTree);
  QTest::keyClick(wizard.FileTree, Qt::Key_Home);
  QTest::keyClick(wizard.FileTree, Qt::Key_Space);
  QTest::keyClick(wizard.FileTree, Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page4);
  ASSERT_EQ(QApplication::focusWidget(), wizard.DestFileTree);
  QTest::keyClick(wizard.DestFileTree, Qt::Key_Home);
  QTest::keyClick(wizard.DestFileTree, Qt::Key_Down);
  // Home selects the root and Down the first folder below it. The long path starts with a slash,
  // so section 0 is empty and section 1 is the top folder: "/a/b/c" would give "/a".
  EXPECT_EQ(wizard.GetDestination(), QStringLiteral("/") + LongSafeFolder().section(u'/', 1, 1));
  QTest::keyClick(wizard.DestFileTree, Qt::Key_Return);
  ASSERT_EQ(wizard.ActivePage(), wizard.Page5);
  EXPECT_FALSE(wizard.Operations.empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
}

// The viewer's commands from the keyboard: Ctrl+E exports, Escape closes.
TEST_F(AdminTextFitTest, AuditLogViewerWorksFromTheKeyboard) {
  fileMan->BeginLogSession();
  fileMan->AddLogEntry(loDelete, u"/x", u"");
  fileMan->FlushLog();
  TfmAuditLog viewer;
  viewer.FileMan = fileMan.get();
  const QString path = host.Q("keys.csv");
  // Stands in for the file dialog, so no window of the desktop opens and the path is known.
  viewer.ChooseExportFile = [&](QWidget*) { return path; };
  viewer.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&viewer));
  QApplication::setActiveWindow(&viewer);
  EXPECT_EQ(QApplication::focusWidget(), viewer.LogView);
  // Queued before the key, because the export shows its message while the key click is still being
  // handled.
  answerer.Answer({DialogButton::OK});
  QTest::keyClick(viewer.LogView, Qt::Key_E, Qt::ControlModifier);
  EXPECT_TRUE(QFile::exists(path));
  QTest::keyClick(viewer.LogView, Qt::Key_Escape);
  EXPECT_FALSE(viewer.isVisible());
}

}  // namespace
