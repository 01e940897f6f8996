// The main window after a log-in, end to end over a real safe: the explorer as its File Manager
// page, a Secure View tab with its audit record and menu, the editor's question when the window
// closes, and a backup run from the Tools menu.
#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTreeWidget>

#include "admin/audit_log_reading.h"
#include "admin/backup_wizard.h"
#include "app/explorer/explorer.h"
#include "app/explorer/file_list_model.h"
#include "app/session/safe_size.h"
#include "app/session/session_fixture.h"
#include "ui/widgets/action_button.h"
#include "viewers/tabs/viewer_tab_host.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace SessionTesting {
namespace {

// Each test logs in over a fresh safe holding one document and works the window through its real
// actions, menus and tabs. LogInWithDocs() prepares the window, SelectRow() and OpenNotesInATab()
// take the explorer to a file and open it in a second tab, and the checks then compare explorer,
// tabs, menu bar and mount state. Questions are answered from a queue that must be filled before
// the action that raises them, in the order they appear.
class HostedPagesTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ConfigureSafe(MinimumSafeMegabytes());
  }

  // A logged-in window whose safe holds /Docs/notes.txt, the explorer showing the root.
  std::unique_ptr<TfmMain> LogInWithDocs(const char* passphrase) {
    auto main = LogIn(kUser, passphrase);
    // A failed log-in is handed on as null, so the test can stop with LastError in its message.
    if (!main) return main;
    main->FileMan->Filesystem->MakeDir(u"/Docs");
    PutFile(*main, u"/Docs/notes.txt");
    // The folder and file were made through FileMan, past the explorer, so its list has to be read
    // anew before a row can be selected.
    main->Explorer->acRefreshExecute();
    return main;
  }

  // Sorted by name, so the expectations do not depend on the order the explorer shows.
  static QStringList Rows(TExplorer& explorer) {
    QStringList names;
    for (int row = 0; row < explorer.Model->rowCount(); ++row) names << explorer.Model->Record(row).Name;
    names.sort();
    return names;
  }

  // Finds the row by name because its number depends on the list's order. A missing name adds a
  // failure but does not stop the caller, whose next assertion has to catch the consequences.
  static void SelectRow(TExplorer& explorer, const QString& name) {
    for (int row = 0; row < explorer.Model->rowCount(); ++row) {
      if (explorer.Model->Record(row).Name != name) continue;
      const QModelIndex index = explorer.Model->index(row, 0);
      // Makes the row current and the only one selected, across all its columns, so that the
      // action triggered next applies to this one entry.
      explorer.FileView->Selection->setCurrentIndex(index,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
      return;
    }
    ADD_FAILURE() << "no row " << name.toStdString();
  }

  // Into /Docs by Open on its row, then Secure View of notes.txt.
  static void OpenNotesInATab(TfmMain& main) {
    // The ASSERT macros in this helper leave only the helper, not the test. The callers that go on
    // to use the viewer therefore check again that tab 1 really holds one.
    SelectRow(*main.Explorer, "Docs");
    main.Explorer->acOpen->trigger();
    ASSERT_EQ(main.Explorer->CurrentFolder(), "/Docs");
    SelectRow(*main.Explorer, "notes.txt");
    main.Explorer->acSecureView->trigger();
    // Two tabs are the File Manager at index 0 and the new viewer at index 1.
    ASSERT_EQ(main.Tabs->TabCount(), 2);
  }

  static QStringList MenuTitles(QMenuBar* bar) {
    QStringList titles;
    for (QAction* action : bar->actions()) {
      // Hidden menus are left out, so the list is what the user is offered at this level.
      if (action->isVisible()) titles << action->text();
    }
    return titles;
  }
};

TEST_F(HostedPagesTest, SecureViewOpensATabWithItsRecordAndClosingItBringsTheFileManagerBack) {
  auto main = LogInWithDocs(kAdmin);
  ASSERT_TRUE(main) << LastError.toStdString();
  EXPECT_EQ(MenuTitles(main->MainMenu()), (QStringList{"&File", "&Edit", "&View", "&Tools", "&Window", "&Help"}));
  EXPECT_EQ(Rows(*main->Explorer), (QStringList{"Docs", "Private", "Public"}));
  EXPECT_EQ(main->Explorer->CurrentFolder(), "/");

  OpenNotesInATab(*main);
  EXPECT_EQ(Rows(*main->Explorer), QStringList{"notes.txt"});
  EXPECT_EQ(main->Explorer->cbAddress->currentText(), "/Docs");
  EXPECT_EQ(main->Tabs->CurrentIndex(), 1);
  auto* editor = qobject_cast<TfmRichView*>(main->Tabs->ViewerAt(1));
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->RichEdit->toPlainText(), "data");
  // The viewer's menu is lent to the window, and the explorer's keys rest.
  EXPECT_NE(main->MainMenu(), main->MainMenuBar);
  EXPECT_TRUE(main->Explorer->acSecureView->shortcut().isEmpty());

  const TAuditLogRead log = ReadAuditLog(*main->FileMan);
  ASSERT_FALSE(log.Records.empty());
  // Records are appended, so the last one belongs to the Secure View just made. The non-empty
  // check above is needed before back().
  const TLogEntry& last = log.Records.back();
  EXPECT_EQ(last.Operation, loSecureView);
  EXPECT_EQ(WideString(last.Source.data()), u"/Docs/notes.txt");

  EXPECT_FALSE(main->Tabs->CloseTab(0)) << "the File Manager tab stays";
  EXPECT_TRUE(main->Tabs->CloseTab(1));
  EXPECT_EQ(main->Tabs->TabCount(), 1);
  EXPECT_EQ(main->Tabs->Pages->currentWidget(), main->Explorer);
  EXPECT_EQ(main->MainMenu(), main->MainMenuBar);
  // The shortcut was empty while the viewer was open; getting F3 back shows that closing the tab
  // restores it along with the menu bar.
  EXPECT_EQ(main->Explorer->acSecureView->shortcut(), QKeySequence(Qt::Key_F3));
  EXPECT_TRUE(answerer.Asked().empty());
  CloseWithYes(*main);
}

TEST_F(HostedPagesTest, ClosingTheWindowAsksTheEditorAboutItsChangesFirst) {
  auto main = LogInWithDocs(kPrivate);
  ASSERT_TRUE(main) << LastError.toStdString();
  EXPECT_FALSE(main->miAuditLog->isVisible()) << "the Audit Log is the Admin's";
  OpenNotesInATab(*main);
  auto* editor = qobject_cast<TfmRichView*>(main->Tabs->ViewerAt(1));
  ASSERT_NE(editor, nullptr);
  // Without a real edit Modified() stays false and closing would raise no save question.
  editor->RichEdit->insertPlainText("more ");
  ASSERT_TRUE(editor->Modified());

  // Only one answer is queued: Cancel at the save question ends the close before the exit question
  // is reached, as the single asked text confirms.
  answerer.Answer({DialogButton::Cancel});
  main->close();
  EXPECT_TRUE(main->isVisible());
  EXPECT_TRUE(main->FileMan->Mounted);
  EXPECT_EQ(main->Tabs->TabCount(), 2) << "a cancelled question keeps the tab";
  EXPECT_EQ(answerer.AskedTexts(), QStringList{"Do you wish to save the changes?"});

  answerer.ForgetAsked();
  // The order matters: No discards the editor's changes, and only then does Yes confirm the exit.
  answerer.Answer({DialogButton::No, DialogButton::Yes});
  main->close();
  EXPECT_FALSE(main->isVisible());
  EXPECT_FALSE(main->FileMan->Mounted);
  EXPECT_EQ(answerer.AskedTexts(),
            (QStringList{"Do you wish to save the changes?",
                         "Are you sure you wish to exit and terminate this session of Tarvix(tm) Kelvane?"}));
}

TEST_F(HostedPagesTest, AFormatClosesTheTabsAndLeavesTheExplorerInTheNewEmptyRoot) {
  auto main = LogInWithDocs(kAdmin);
  ASSERT_TRUE(main) << LastError.toStdString();
  OpenNotesInATab(*main);
  // Going into /Docs put "/" in the history. Checking that first gives meaning to the later check
  // that the history is empty.
  ASSERT_EQ(main->Explorer->BackHistory.Entries(), QStringList{"/"});

  // One Yes is enough, for the format itself; the open tab has no changes, so it closes without a
  // question.
  answerer.Answer({DialogButton::Yes});
  main->miFormat->trigger();
  EXPECT_EQ(main->Tabs->TabCount(), 1);
  EXPECT_EQ(main->MainMenu(), main->MainMenuBar);
  ASSERT_TRUE(main->FileMan->Mounted);
  EXPECT_EQ(main->Explorer->CurrentFolder(), "/");
  EXPECT_EQ(Rows(*main->Explorer), (QStringList{"Private", "Public"}));
  EXPECT_TRUE(main->Explorer->BackHistory.IsEmpty());
  EXPECT_FALSE(main->Explorer->acBack->isEnabled());
  // Up is enabled even in the root, while Back depends on the history and is disabled with it.
  EXPECT_TRUE(main->Explorer->acUp->isEnabled());
  EXPECT_TRUE(main->acBackup->isEnabled());
  answerer.ForgetAsked();
  CloseWithYes(*main);
}

TEST_F(HostedPagesTest, TheBackupOfTheToolsMenuWritesABackupFile) {
  auto main = LogInWithDocs(kAdmin);
  ASSERT_TRUE(main) << LastError.toStdString();
  EXPECT_TRUE(main->miAuditLog->isVisible());
  EXPECT_TRUE(main->miAuditLog->isEnabled());
  ASSERT_TRUE(main->acBackup->isEnabled());
  // The settings are assigned as a whole first, because a member can be set only once BackupEngine
  // holds a value. The zero start pause spares the test the wait before the backup begins.
  main->AdminSettings.BackupEngine = EFS::TBlockManagerSettings{};
  main->AdminSettings.BackupEngine->StartPause = std::chrono::milliseconds(0);
  const QString destination = data.path() + "/backups";
  QDir().mkpath(destination);

  // The script can capture locals by reference because it runs inside trigger() below, while they
  // are still alive.
  WhenModalShown<TfmBackup>([&](TfmBackup& wizard) {
    wizard.btNext->click();
    // Confirms that Next left the first page before the tree on the second is used.
    ASSERT_EQ(wizard.ActivePage(), wizard.Page2);
    wizard.FileTree->topLevelItem(0)->setCheckState(0, Qt::Checked);
    wizard.btNext->click();
    wizard.edDestination->setText(destination);
    wizard.edBackupName->setText("monday");
    wizard.btNext->click();
    // The passphrase is typed as key events and not set as text, so it passes through the fields'
    // own input handling.
    QTest::keyClicks(wizard.edBackupPass, "pw");
    QTest::keyClicks(wizard.edConfirmation, "pw");
    wizard.btNext->click();
    wizard.btNext->click();  // Finish
  });
  main->acBackup->trigger();

  const QFileInfo backup(destination + "/monday.tvb");
  // If no file appeared, the texts of the boxes asked so far go into the failure message and tell
  // why.
  ASSERT_TRUE(backup.exists()) << answerer.AskedTexts().join(" | ").toStdString();
  EXPECT_GT(backup.size(), 0);
  // The file must consist of whole 4096-byte blocks: 8192 bytes would pass, 8193 would not.
  EXPECT_EQ(backup.size() % 4096, 0);
  EXPECT_TRUE(main->isEnabled());
  CloseWithYes(*main);
}

}  // namespace
}  // namespace SessionTesting
