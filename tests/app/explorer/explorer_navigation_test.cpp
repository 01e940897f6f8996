// Moving through the safe in the explorer: folder rows with the back history, Back and its menu,
// Up, the address bar, and Unmount.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/explorer/explorer_fixture.h"
#include "app/explorer/file_list_model.h"

namespace {

using namespace ExplorerTesting;

// Shows the root of a safe with "/A/B" two levels deep for the history and "/Other" beside it. The
// tests start in "/" with an empty history.
class ExplorerNavigationTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    Engine().MakeDir(u"/A");
    Engine().MakeDir(u"/A/B");
    Engine().MakeDir(u"/Other");
    FileManTesting::WriteFile(Engine(), u"/A/B/deep.txt", Bytes(10, 1));
    Show();
  }

  // Opens a folder row with the keyboard: selected, then Enter.
  void EnterRow(const QString& name) {
    Select({name});
    FocusList();
    QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_Return);
  }
  QString Folder() const { return explorer->CurrentFolder(); }
  // Reads the path kept in each action's data and not its text, so the items can be compared
  // directly with the entries of the history.
  QStringList MenuItems() const {
    QStringList items;
    for (QAction* action : explorer->BackHistoryMenu->actions()) items.append(action->data().toString());
    return items;
  }
};

// Goes down two folders and back again. Opening a row pushes the folder being left, so in "/A/B"
// the history is "/", "/A" and does not hold the current folder. Each Back takes off the last
// entry, and the menu and the Back action must follow.
TEST_F(ExplorerNavigationTest, FolderRowsFillTheHistoryAndBackEmptiesIt) {
  EXPECT_FALSE(explorer->acBack->isEnabled());
  EnterRow(QStringLiteral("A"));
  EnterRow(QStringLiteral("B"));
  EXPECT_EQ(Folder(), QStringLiteral("/A/B"));
  EXPECT_EQ(ShownNames(), QStringList{QStringLiteral("deep.txt")});
  EXPECT_EQ(explorer->BackHistory.Entries(), (QStringList{QStringLiteral("/"), QStringLiteral("/A")}));
  EXPECT_EQ(MenuItems(), explorer->BackHistory.Entries());
  EXPECT_EQ(explorer->cbAddress->currentText(), QStringLiteral("/A/B"));
  EXPECT_TRUE(explorer->acBack->isEnabled());

  explorer->acBack->trigger();
  EXPECT_EQ(Folder(), QStringLiteral("/A"));
  explorer->acBack->trigger();
  EXPECT_EQ(Folder(), QStringLiteral("/"));
  EXPECT_FALSE(explorer->acBack->isEnabled());
  EXPECT_TRUE(MenuItems().isEmpty());
}

TEST_F(ExplorerNavigationTest, TheFirstMenuEntryGoesThereAndEmptiesTheHistory) {
  EnterRow(QStringLiteral("A"));
  EnterRow(QStringLiteral("B"));
  // The first item is the oldest entry, "/". Going there removes it and everything after it, so
  // nothing remains.
  explorer->BackHistoryMenu->actions().first()->trigger();
  EXPECT_EQ(Folder(), QStringLiteral("/"));
  EXPECT_TRUE(explorer->BackHistory.IsEmpty());
  EXPECT_FALSE(explorer->acBack->isEnabled());
}

// Up goes to the parent and not to the last entry, yet takes one entry off as Back does. From
// "/A/B" with "/", "/A" it leaves "/"; the next Up empties the history, and a third at the root
// changes nothing.
TEST_F(ExplorerNavigationTest, UpRemovesTheLastEntryAndStopsAtTheRoot) {
  EnterRow(QStringLiteral("A"));
  EnterRow(QStringLiteral("B"));
  explorer->acUp->trigger();
  EXPECT_EQ(Folder(), QStringLiteral("/A"));
  EXPECT_EQ(explorer->BackHistory.Entries(), QStringList{QStringLiteral("/")});
  explorer->acUp->trigger();
  explorer->acUp->trigger();  // the root's parent is the root
  EXPECT_EQ(Folder(), QStringLiteral("/"));
  EXPECT_TRUE(explorer->BackHistory.IsEmpty());
}

TEST_F(ExplorerNavigationTest, HistoryEntriesThatAreGoneShowTheErrorAndLeave) {
  EnterRow(QStringLiteral("A"));  // history: /
  // The address bar changes the folder without adding to the history, so opening Other pushes a
  // second "/" next to the first.
  explorer->cbAddress->setEditText(QStringLiteral("/"));
  explorer->SpeedButton1->click();
  EnterRow(QStringLiteral("Other"));  // history: /, /
  explorer->BackHistory.Push(QStringLiteral("/A"));
  explorer->BackHistory.Push(QStringLiteral("/Other"));
  // The entries were pushed straight into the history, so the menu has to be rebuilt by hand to
  // show them.
  explorer->RebuildBackHistoryMenu();  // history: /, /, /A, /Other
  // Deleted through the file manager and not through the explorer, so the history still names a
  // folder that is gone.
  fileMan->DeleteItem(u"/A", true);

  // Back to "/Other" works; Back to "/A" fails, shows the engine's error and forgets "/A".
  explorer->acBack->trigger();
  EXPECT_EQ(Folder(), QStringLiteral("/Other"));
  // Prepared before the trigger, because the error box opens inside it and waits for an answer.
  answerer.Answer({DialogButton::OK});
  explorer->acBack->trigger();
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  // The failed step leaves the explorer where it was, with only the dead entry removed.
  EXPECT_EQ(Folder(), QStringLiteral("/Other"));
  EXPECT_EQ(explorer->BackHistory.Entries(), (QStringList{QStringLiteral("/"), QStringLiteral("/")}));

  // The same for an entry of the menu: it goes with every mention of it.
  explorer->BackHistory.Push(QStringLiteral("/gone"));
  explorer->BackHistory.Push(QStringLiteral("/"));
  explorer->BackHistory.Push(QStringLiteral("/gone"));
  explorer->RebuildBackHistoryMenu();
  answerer.Answer({DialogButton::OK});
  // The history is now "/", "/", "/gone", "/", "/gone", so index 2 is the first "/gone".
  // Everything from there on goes, the "/" between the two included, which leaves the first two
  // entries.
  explorer->BackHistoryMenu->actions().at(2)->trigger();
  EXPECT_EQ(explorer->BackHistory.Entries(), (QStringList{QStringLiteral("/"), QStringLiteral("/")}));
  EXPECT_EQ(MenuItems(), explorer->BackHistory.Entries());
}

// Types an empty text, a padded path and a missing folder in turn. Only the padded path changes
// the folder; the missing one shows an information box and leaves "/A/B" in place.
TEST_F(ExplorerNavigationTest, AddressBarTrimsAndShowsTheEnginesErrors) {
  QLineEdit* edit = explorer->cbAddress->lineEdit();
  edit->setFocus();
  edit->setText(QString());
  QTest::keyClick(edit, Qt::Key_Return);  // nothing to go to
  EXPECT_EQ(Folder(), QStringLiteral("/"));

  edit->setText(QStringLiteral("   /A/B  "));
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_EQ(Folder(), QStringLiteral("/A/B"));
  EXPECT_EQ(explorer->cbAddress->currentText(), QStringLiteral("/A/B"));
  EXPECT_TRUE(explorer->BackHistory.IsEmpty()) << "the address bar adds nothing to the history";

  answerer.Answer({DialogButton::OK});
  edit->setText(QStringLiteral("/missing"));
  QTest::keyClick(edit, Qt::Key_Return);
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_EQ(Folder(), QStringLiteral("/A/B"));

  // The drop-down list holds every folder changed to, the newest first.
  EXPECT_EQ(explorer->cbAddress->itemText(0), QStringLiteral("/A/B"));
  EXPECT_EQ(explorer->cbAddress->itemText(1), QStringLiteral("/"));
  explorer->cbAddress->setCurrentIndex(1);  // chosen from the drop-down list
  // Setting the index from code does not emit activated, which Qt keeps for a choice made by the
  // user, so the signal is sent by hand.
  emit explorer->cbAddress->activated(1);
  EXPECT_EQ(Folder(), QStringLiteral("/"));
}

// Runs the unmount twice with the same checks after each round. The host is told to close the
// container on the first round only, so the count stays at 1.
TEST_F(ExplorerNavigationTest, UnmountTwiceLeavesTheStateOfOnce) {
  int closed = 0;
  explorer->Host.CloseContainer = [&] { ++closed; };
  EXPECT_TRUE(explorer->acUp->isEnabled());
  EXPECT_TRUE(explorer->Model->DropsAccepted());
  for (int round = 0; round < 2; ++round) {
    // Called directly, because the action is disabled after the first round and its trigger would
    // no longer reach the code.
    explorer->acUnmountExecute();
    EXPECT_FALSE(fileMan->Mounted);
    EXPECT_FALSE(Engine().IsMounted());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(explorer->acUp->isEnabled());
    EXPECT_FALSE(explorer->acUnmount->isEnabled());
    EXPECT_FALSE(explorer->Model->DropsAccepted());
    EXPECT_EQ(explorer->Model->rowCount(), 0);
    explorer->acUp->trigger();  // disabled, and would do nothing
    explorer->acRefresh->trigger();
    EXPECT_EQ(explorer->Model->rowCount(), 0);
  }
}

// Uses the plain fixture and never calls Show, so the explorer exists without a file manager until
// the end of the test.
TEST_F(ExplorerTest, UpIsDisabledUntilASafeIsShown) {
  EXPECT_FALSE(explorer->acUp->isEnabled());
  EXPECT_FALSE(explorer->acBack->isEnabled());
  EXPECT_TRUE(explorer->acUnmount->isEnabled()) << "Unmount is always safe to run";
  // The functions are called directly, since a disabled action would not run them; each has to
  // cope with having no safe.
  explorer->acUpExecute();  // no safe: nothing happens
  explorer->acUnmountExecute();
  explorer->acRefreshExecute();
  EXPECT_EQ(explorer->Model->rowCount(), 0);
  explorer->SetFileMan(fileMan.get());
  // Handing over the safe is enough to enable Up; the window need not be shown.
  EXPECT_TRUE(explorer->acUp->isEnabled());
}

}  // namespace
