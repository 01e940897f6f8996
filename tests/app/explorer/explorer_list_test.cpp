// The explorer's list over a real safe: the model, sorting by header and by the Arrange menu with
// its arrow, the actions that follow the selection, the status bar, rename in place and the
// view styles.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>

#include "app/explorer/explorer_fixture.h"
#include "app/explorer/file_list_model.h"
#include "app/explorer/sort_header.h"
#include "fileman/display_text.h"

namespace {

using namespace ExplorerTesting;
using FileManTesting::ReadFile;
using FileManTesting::WriteFile;

// Shows a root of two folders and three files whose names, sizes and times give different orders,
// so a sort by the wrong column is noticed. By name the files run a.doc, b.txt, C.bin; by size
// from the largest b.txt (300), C.bin (200), a.doc (100).
class ExplorerListTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    Engine().MakeDir(u"/Zed");
    Engine().MakeDir(u"/alpha");
    // The last number of the triple is the time the Modified column shows, here 2000. The three
    // files carry 2000, 3000 and 1000, so newest first means a.doc, b.txt, C.bin.
    WriteFile(Engine(), u"/b.txt", Bytes(300, 1), EFS::eaFile, {1000, 1000, 2000});
    WriteFile(Engine(), u"/a.doc", Bytes(100, 2), EFS::eaFile, {1000, 1000, 3000});
    WriteFile(Engine(), u"/C.bin", Bytes(200, 3), EFS::eaFile, {1000, 1000, 1000});
    Show();
  }

  // Leaves out the two folders and keeps the order of the rest, so the order of the files can be
  // checked apart from the place of the folders.
  QStringList ShownFiles() const {
    QStringList files = ShownNames();
    files.removeAll(QStringLiteral("Zed"));
    files.removeAll(QStringLiteral("alpha"));
    return files;
  }
  // With five rows, Zed stands at row 0 or 1 when the folders lead and at row 3 or 4 when they
  // follow the files, whichever way the two folders are sorted between themselves.
  bool FoldersFirst() const { return ShownNames().indexOf(QStringLiteral("Zed")) < 2; }

  // Clicks the middle of the section, away from its borders, where a press would start a resize
  // instead of a sort. The position is in viewport coordinates, so the click goes to the viewport
  // and not to the header itself.
  void ClickHeader(int column) {
    QHeaderView* header = explorer->FileView->Header;
    const QPoint centre(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, centre);
  }

  // Which way the painted arrow of a column points: +1 up, -1 down, 0 none.
  int PaintedArrow(int column) {
    TSortHeader* header = explorer->FileView->Header;
    // The arrow is judged by the pixels really painted and not by the sort state, so a header that
    // sorts but forgets to repaint its arrow fails.
    const QImage picture = header->viewport()->grab().toImage();
    const QRect section(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
    const QColor ink = header->palette().color(QPalette::Dark);
    // Only the exact colour counts as ink; a blended pixel would not match.
    const auto inked = [&](int x, int y) { return picture.pixelColor(x, y).rgb() == ink.rgb(); };
    // The lines for both directions are asked of TSortHeader for the same section, so the probes
    // move along when the column's width or the header's height changes.
    const auto up = TSortHeader::ArrowLines(section, true);
    const auto down = TSortHeader::ArrowLines(section, false);
    // The widest line lies at the bottom of an upward arrow and at the top of a downward one.
    const bool upDrawn = inked(up[0].left, up[0].y) && inked(up[0].right - 1, up[0].y) && inked(up[3].left, up[3].y);
    // Three pixels decide: both ends of the widest line and the left end of the line at index 3.
    // The right end is probed at right - 1, because right lies one past the last painted pixel.
    const bool downDrawn =
        inked(down[0].left, down[0].y) && inked(down[0].right - 1, down[0].y) && inked(down[3].left, down[3].y);
    // Both patterns matching, or neither, counts as no arrow, so a filled area in the ink colour
    // is not taken for one.
    return upDrawn == downDrawn ? 0 : (upDrawn ? 1 : -1);
  }
};

// The tester checks the model's signals and indexes at every change and aborts the run on the
// first breach. It is attached before the sort, the refresh and the unmount, so all three pass
// under its eyes.
TEST_F(ExplorerListTest, ModelPassesTheTesterThroughListingsAndUnmount) {
  QAbstractItemModelTester tester(explorer->Model, QAbstractItemModelTester::FailureReportingMode::Fatal);
  ClickHeader(1);
  explorer->acRefresh->trigger();
  EXPECT_EQ(explorer->Model->rowCount(), 5);
  // A plain model index does not survive a new listing, so it is taken after the sort and the
  // refresh, and last used before the unmount.
  const QModelIndex size = explorer->Model->index(RowOf(QStringLiteral("b.txt")), TFileListModel::colSize);
  EXPECT_EQ(size.data().toString(), FormatSize(300));
  // A folder shows an empty size, not a zero.
  EXPECT_EQ(explorer->Model->index(RowOf(QStringLiteral("Zed")), TFileListModel::colSize).data().toString(), "");
  EXPECT_EQ(explorer->Model->index(RowOf(QStringLiteral("Zed")), TFileListModel::colType).data().toString(),
            QStringLiteral("File Folder"));
  EXPECT_EQ(size.siblingAtColumn(TFileListModel::colModified).data().toString(), FormatTime(2000));
  // Only the start and the end of the tip are fixed here; what stands between them is left open.
  const QString tip = size.siblingAtColumn(0).data(Qt::ToolTipRole).toString();
  EXPECT_TRUE(tip.startsWith(QStringLiteral("Type: "))) << tip.toStdString();
  EXPECT_TRUE(tip.endsWith(QStringLiteral("\nDate Modified: ") + FormatTime(2000))) << tip.toStdString();
  EXPECT_FALSE(size.siblingAtColumn(0).data(Qt::DecorationRole).value<QIcon>().isNull());
  explorer->acUnmount->trigger();
  EXPECT_EQ(explorer->Model->rowCount(), 0);
}

// Walks through a chain of sorts in which each step starts from the state the last one left, so
// the steps cannot be reordered. After each one the row order, the place of the folders, the sort
// column and the painted arrows must agree.
TEST_F(ExplorerListTest, HeaderClicksAndArrangeMenuSortWithTheArrow) {
  struct Step {
    const char* what;
    // Run inside the loop and not while the table is built, so the clicks happen one by one
    // between the checks.
    std::function<void()> act;
    QStringList files;
    bool foldersFirst;
    int column;
    int arrow;  // +1 up, -1 down
  };
  const QString a = QStringLiteral("a.doc"), b = QStringLiteral("b.txt"), c = QStringLiteral("C.bin");
  // Choosing a new column starts with the arrow up and the folders first; choosing the active one
  // turns both round. Size starts with the largest, so the first click gives 300, 200, 100 and the
  // second 100, 200, 300. Modified starts with the newest: 3000, 2000, 1000. The Arrange menu
  // follows the same rule, so Modified, already active from the header click, is reversed, while
  // Name starts afresh.
  const Step steps[] = {
      {"after the mount", [] {}, {a, b, c}, true, 0, 1},
      {"Name again", [&] { ClickHeader(0); }, {c, b, a}, false, 0, -1},
      {"Size", [&] { ClickHeader(1); }, {b, c, a}, true, 1, 1},
      {"Size again", [&] { ClickHeader(1); }, {a, c, b}, false, 1, -1},
      {"Modified", [&] { ClickHeader(3); }, {a, b, c}, true, 3, 1},
      {"Arrange by Modified, already active", [&] { explorer->acArrModified->trigger(); }, {c, b, a}, false, 3, -1},
      {"Arrange by Name", [&] { explorer->acArrName->trigger(); }, {a, b, c}, true, 0, 1},
  };
  for (const Step& step : steps) {
    step.act();
    QApplication::processEvents();
    EXPECT_EQ(ShownFiles(), step.files) << step.what;
    EXPECT_EQ(FoldersFirst(), step.foldersFirst) << step.what;
    EXPECT_EQ(explorer->SortColumn, step.column) << step.what;
    EXPECT_EQ(PaintedArrow(step.column), step.arrow) << step.what;
    // The arrow has to leave the column it was on before, so the three other columns must be bare.
    for (int other = 0; other < 4; ++other) {
      if (other != step.column) {
        EXPECT_EQ(PaintedArrow(other), 0) << step.what << ", column " << other;
      }
    }
  }
  // Type sorts by the type texts, without regard to case.
  ClickHeader(2);
  QStringList types;
  for (const QString& name : ShownFiles()) {
    types.append(explorer->Model->index(RowOf(name), TFileListModel::colType).data().toString().toLower());
  }
  // Compares neighbours instead of expecting fixed texts, so the test does not depend on what the
  // types are called. Equal types may stand in either order.
  for (qsizetype i = 1; i < types.size(); ++i) EXPECT_LE(types[i - 1].localeAwareCompare(types[i]), 0);
  // A sort by the header ticks the matching item of the Arrange menu as well.
  EXPECT_TRUE(explorer->acArrType->isChecked());
}

// Takes the selection from none to two, three, five and back to none, and checks that the nine
// actions and the count in the first status panel follow without any further call.
TEST_F(ExplorerListTest, NineActionsAndTheCountFollowTheSelection) {
  const QList<QAction*> selectionActions = {explorer->acCopy,   explorer->acCut,        explorer->acSecureView,
                                            explorer->acOpen,   explorer->acDelete,     explorer->acExtract,
                                            explorer->acRename, explorer->acProperties, explorer->acInvertSelection};
  const auto expectEnabled = [&](bool enabled, const char* when) {
    for (QAction* action : selectionActions)
      EXPECT_EQ(action->isEnabled(), enabled) << action->objectName().toStdString() << ", " << when;
  };
  expectEnabled(false, "nothing selected");
  EXPECT_EQ(explorer->StatusPanels[0]->text(), QStringLiteral("0 items selected"));
  Select({QStringLiteral("a.doc"), QStringLiteral("Zed")});
  expectEnabled(true, "two selected");
  EXPECT_EQ(explorer->StatusPanels[0]->text(), QStringLiteral("2 items selected"));
  // Two of the five rows were selected, so inverting leaves the other three.
  explorer->acInvertSelection->trigger();
  EXPECT_EQ(explorer->StatusPanels[0]->text(), QStringLiteral("3 items selected"));
  explorer->acSelectAll->trigger();
  EXPECT_EQ(explorer->StatusPanels[0]->text(), QStringLiteral("5 items selected"));
  explorer->acRefresh->trigger();  // a new listing selects nothing
  expectEnabled(false, "after Refresh");
  EXPECT_EQ(explorer->StatusPanels[0]->text(), QStringLiteral("0 items selected"));
  // Always there, selection or not.
  for (QAction* action : {explorer->acNewFolder, explorer->acFind, explorer->acFileMonitor, explorer->acExit,
                          explorer->acRefresh, explorer->acSelectAll}) {
    EXPECT_TRUE(action->isEnabled()) << action->objectName().toStdString();
  }
}

// The used, free and total space are shown to Admin; at the three other levels the same panels
// must be empty.
TEST_F(ExplorerListTest, SpacePanelsOnlyAtTheAdminLevel) {
  for (TAccessLevel level : {TAccessLevel::Admin, TAccessLevel::Public, TAccessLevel::Private, TAccessLevel::Shred}) {
    // The explorer lets go of the file manager before the new login and is given fileMan.get()
    // again afterwards, so it holds no pointer from the earlier login in between.
    explorer->SetFileMan(nullptr);
    LogInAs(level);
    explorer->SetFileMan(fileMan.get());
    const bool admin = level == TAccessLevel::Admin;
    uint64_t freeBytes = 0;
    uint64_t totalBytes = 0;
    // Read again at each level, so the expected texts follow whatever the login did to the safe.
    // Used space is not reported by itself but worked out as total minus free.
    Engine().GetSpace(freeBytes, totalBytes);
    EXPECT_EQ(explorer->StatusPanels[1]->text(),
              admin ? QStringLiteral("Used: ") + FormatSize(static_cast<int64_t>(totalBytes - freeBytes)) : QString());
    EXPECT_EQ(explorer->StatusPanels[2]->text(),
              admin ? QStringLiteral("Free: ") + FormatSize(static_cast<int64_t>(freeBytes)) : QString());
    EXPECT_EQ(explorer->StatusPanels[3]->text(),
              admin ? QStringLiteral("Capacity: ") + FormatSize(static_cast<int64_t>(totalBytes)) : QString());
  }
}

class ExplorerRenameTest : public ExplorerListTest {
 protected:
  // Renames the row in place as the user does: F2, the text, Enter.
  void RenameInPlace(const QString& name, const QString& typed) {
    Select({name});
    FocusList();
    QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_F2);
    // The view makes its editor only when editing starts, so it is found as the widget that now
    // has the focus.
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    // A failed ASSERT leaves this helper only; the calling test goes on to its own checks.
    ASSERT_NE(editor, nullptr) << "F2 starts no editor";
    editor->setText(typed);
    QTest::keyClick(editor, Qt::Key_Return);
    // The commit only queues the rename, so without this the caller would still read the old name.
    Settle();
  }
};

// Renames one file through a chain of names, each case starting from the name the one before left
// behind. A good name must appear in the list and in the audit records; a bad one must bring up
// the box and change nothing.
TEST_F(ExplorerRenameTest, NamesAreCleanedAndRecorded) {
  struct Case {
    QString from;
    QString typed;
    QString stored;  // empty: the name stays and the box shows
  };
  // The first text is trimmed and loses both separators, which leaves "abc". The second loses
  // everything, so the name is refused. The third changes only the case and still counts as a
  // rename. The last is cut from 300 characters to 255.
  const Case cases[] = {
      {QStringLiteral("b.txt"), QStringLiteral("  a/b\\c  "), QStringLiteral("abc")},
      {QStringLiteral("abc"), QStringLiteral("///"), QString()},
      {QStringLiteral("abc"), QStringLiteral("ABC"), QStringLiteral("ABC")},
      {QStringLiteral("ABC"), QString(300, u'n'), QString(255, u'n')},
  };
  for (const Case& c : cases) {
    // The answer is laid ready first, because the box opens while RenameInPlace is still running
    // and waits for it.
    if (c.stored.isEmpty()) answerer.Answer({DialogButton::OK});
    // Clears the boxes of earlier cases, so the texts compared below belong to this rename alone.
    answerer.ForgetAsked();
    RenameInPlace(c.from, c.typed);
    if (c.stored.isEmpty()) {
      EXPECT_EQ(answerer.AskedTexts(), QStringList{QStringLiteral("Invalid File or Folder name!")});
      EXPECT_TRUE(ShownNames().contains(c.from));
      continue;
    }
    EXPECT_TRUE(answerer.AskedTexts().isEmpty()) << answerer.AskedTexts().join(u'|').toStdString();
    EXPECT_TRUE(ShownNames().contains(c.stored)) << c.stored.toStdString();
    // The lookup minds the case, so "abc" counts as gone once the row reads "ABC".
    EXPECT_FALSE(ShownNames().contains(c.from)) << c.from.toStdString();
    const std::vector<FileManTesting::TAuditRecord> records = AuditRecords();
    ASSERT_FALSE(records.empty());
    // The newest record must hold the old and the new name as full paths from the root, for
    // instance "/b.txt" and "/abc".
    EXPECT_EQ(records.back(), (FileManTesting::TAuditRecord{loRename, u"/" + c.from.toStdU16String(),
                                                            u"/" + c.stored.toStdU16String()}));
  }
}

// Enter commits an edit, but losing the focus drops it: the typed name must reach neither the list
// nor the engine.
TEST_F(ExplorerRenameTest, FocusLeavingCancelsAndF2NeedsTheListFocus) {
  Select({QStringLiteral("b.txt")});
  FocusList();
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_F2);
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  editor->setText(QStringLiteral("changed.txt"));
  explorer->cbAddress->setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(explorer->FileView->IsRenaming());
  EXPECT_TRUE(ShownNames().contains(QStringLiteral("b.txt")));
  EXPECT_FALSE(Engine().Exists(u"/changed.txt"));

  // With the focus in the address bar, Rename starts nothing.
  explorer->acRename->trigger();
  EXPECT_FALSE(explorer->FileView->IsRenaming());
}

// The name passes the cleaning but is already used by another file, so it is the engine that
// refuses it. The error is shown as an information box.
TEST_F(ExplorerRenameTest, AnEngineErrorIsShownAndTheNameStays) {
  answerer.Answer({DialogButton::OK});
  RenameInPlace(QStringLiteral("b.txt"), QStringLiteral("a.doc"));  // taken
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_TRUE(ShownNames().contains(QStringLiteral("b.txt")));
  // The file that owns the name must still hold its own 100 bytes, so the refused rename has not
  // overwritten it.
  EXPECT_EQ(ReadFile(Engine(), u"/a.doc"), Bytes(100, 2));
}

// Changes the style through menu items and checks that the view in use keeps the same model and
// the selected row, and that both menus tick the new style.
TEST_F(ExplorerListTest, ViewStylesShareOneModelAndSelection) {
  Select({QStringLiteral("C.bin")});
  // The first action is triggered and the second must follow. Tiles has the two swapped, so the
  // popup menu is tried as the source once too.
  const struct {
    QAction* item;
    QAction* popupItem;
    TViewStyle style;
  } styles[] = {{explorer->miIcons, explorer->pmiIcons, TViewStyle::Icons},
                {explorer->miList, explorer->pmiList, TViewStyle::List},
                {explorer->pmiTiles, explorer->miTiles, TViewStyle::Tiles},
                {explorer->miDetails, explorer->pmiDetails, TViewStyle::Details}};
  for (const auto& style : styles) {
    style.item->trigger();
    // Icons and Tiles use the same widget and differ here in the icon size, 16 against 32, so
    // switching between them has to set it each time.
    if (style.style == TViewStyle::Icons) {
      EXPECT_EQ(explorer->FileView->Icons->iconSize(), QSize(16, 16));
    }
    if (style.style == TViewStyle::Tiles) {
      EXPECT_EQ(explorer->FileView->Icons->iconSize(), QSize(32, 32));
    }
    EXPECT_EQ(explorer->FileView->ViewStyle(), style.style);
    EXPECT_TRUE(style.item->isChecked());
    EXPECT_TRUE(style.popupItem->isChecked()) << "the other menu's item is ticked too";
    EXPECT_EQ(explorer->FileView->CurrentView()->model(), explorer->Model);
    EXPECT_EQ(explorer->FileView->SelectedRows(), std::vector<int>{RowOf(QStringLiteral("C.bin"))});
  }
}

// A cut row is recognised by its own foreground colour; a row that is not cut returns no value for
// that role and keeps the view's normal colour.
TEST_F(ExplorerListTest, CutRowsShowGhosted) {
  Select({QStringLiteral("a.doc")});
  explorer->acCut->trigger();
  const QModelIndex cut = explorer->Model->index(RowOf(QStringLiteral("a.doc")), 0);
  const QModelIndex kept = explorer->Model->index(RowOf(QStringLiteral("b.txt")), 0);
  EXPECT_TRUE(cut.data(Qt::ForegroundRole).isValid());
  EXPECT_FALSE(kept.data(Qt::ForegroundRole).isValid());
  // Copy works on another row than the cut one, which shows that it clears marks outside its own
  // selection.
  Select({QStringLiteral("b.txt")});
  FocusList();
  explorer->acCopy->trigger();  // Copy clears every cut mark
  EXPECT_FALSE(explorer->Model->index(RowOf(QStringLiteral("a.doc")), 0).data(Qt::ForegroundRole).isValid());
}

// Each toggle goes off and on again, and its tick must match the control. isVisible needs a window
// that is shown, which SetUp has taken care of.
TEST_F(ExplorerListTest, ToolbarAddressAndStatusTogglesShowAndHide) {
  const struct {
    QAction* toggle;
    QWidget* control;
  } toggles[] = {{explorer->acToolStandard, explorer->ToolBar},
                 {explorer->acToolAddress, explorer->AddressPanel},
                 {explorer->acStatusBar, explorer->StatusBar}};
  for (const auto& t : toggles) {
    EXPECT_TRUE(t.toggle->isChecked());
    t.toggle->trigger();
    EXPECT_FALSE(t.toggle->isChecked());
    EXPECT_FALSE(t.control->isVisible());
    t.toggle->trigger();
    EXPECT_TRUE(t.control->isVisible());
  }
}

}  // namespace
