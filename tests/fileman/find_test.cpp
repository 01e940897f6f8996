// The search window over a real safe: the wildcard and regular-expression rules, the walk and
// its order, the results list, the double click, the failures and the clearing on close.
#include "fileman/ui/find.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

#include "fileman/display_text.h"
#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"

namespace {

using namespace FileManTesting;

// Works the search window the way a user does: Search fills in the criteria and clicks the button,
// and ShownRows reads the hits back from the list's model. FindTest connects the window to the
// file manager of a real safe, so the walk, the matching and the list are tested together. Tests
// that expect a message box queue its answer before they start the search. This first test needs
// no window and checks the translation of wildcards alone: "*" becomes a lazy run, "?" exactly one
// character, and other special characters are escaped.
TEST(WildcardToRegExprTest, OnlyStarAndQuestionMarkAreSpecial) {
  struct Case {
    const char* pattern;
    const char* expression;
  };
  const Case cases[] = {
      {"*.txt", R"(.*?\.txt)"}, {"a?c", "a.{1}c"}, {"a+b", R"(a\+b)"}, {"[x](y){2}^$|", R"(\[x\]\(y\)\{2\}\^\$\|)"},
      {R"(a\b)", "ab"},          // a backslash is dropped
      {R"(\\)", R"(.*?\..*?)"},  // nothing but backslashes counts as "*.*"
      {"", R"(.*?\..*?)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TfmFind::WildcardToRegExpr(QString::fromUtf8(c.pattern)), QString::fromUtf8(c.expression)) << c.pattern;
  }
  // A character beyond the basic plane stays one character.
  EXPECT_EQ(TfmFind::WildcardToRegExpr(QStringLiteral("\U0001F600?")), QStringLiteral("\\\U0001F600.{1}"));
}

class FindTest : public WindowSafeTest {
 protected:
  void SetUp() override {
    WindowSafeTest::SetUp();
    // Has to be set before the first search, since the window reaches the safe through this
    // pointer.
    window.FileMan = fileMan.get();
  }

  // Sets all five criteria on each call, so nothing carries over from an earlier search in the
  // same test. By default it searches subfolders, ignores case and reads the name as a wildcard.
  void Search(const QString& name, const QString& location, bool recursive = true, bool caseSensitive = false,
              bool regex = false) {
    window.edFilename->setText(name);
    window.edLocation->setText(location);
    window.cbRecursive->setChecked(recursive);
    window.cbCaseSensitive->setChecked(caseSensitive);
    window.cbRegex->setChecked(regex);
    QTest::mouseClick(window.Button1, Qt::LeftButton);
  }

  // "folder/name" of each row the list shows, in its order.
  QStringList ShownRows() {
    QStringList rows;
    const QAbstractItemModel* model = window.ResultView->model();
    for (int row = 0; row < model->rowCount(); ++row) {
      // Column 1 is the folder and column 0 the name, joined by a bar because a slash already
      // occurs in the folder.
      rows << model->index(row, 1).data().toString() + u'|' + model->index(row, 0).data().toString();
    }
    return rows;
  }

  QStringList ShownNames() {
    QStringList names;
    // Takes all that follows the first bar: "/docs|a.txt" gives "a.txt".
    for (const QString& row : ShownRows()) names << row.section(u'|', 1);
    return names;
  }

  TfmFind window;
};

TEST_F(FindTest, MatchingRules) {
  for (const WideString name : {u"/notes.txt.bak", u"/abc", u"/xabcx", u"/ac", u"/a+b.txt", u"/aXb.txt", u"/report.doc",
                                u"/apple.pdf", u"/the apple.pdf"}) {
    WriteFile(Engine(), name, Pattern(1, 1));
  }
  struct Case {
    const char* pattern;
    bool caseSensitive;
    bool regex;
    QStringList found;
  };
  // Patterns are not tied to the ends of a name. "a?c" finds "xabcx" through the "abc" inside it
  // but not "ac", where no character stands between the two letters. Only an expression with its
  // own anchors is bound, so "^a" finds "apple.pdf" and not "the apple.pdf".
  const Case cases[] = {
      {"*.txt", false, false, {"notes.txt.bak", "a+b.txt", "aXb.txt"}},  // found anywhere in the name
      {"a?c", false, false, {"abc", "xabcx"}},
      {"a+b", false, false, {"a+b.txt"}},  // '+' is no repetition
      {"REPORT", false, false, {"report.doc"}},
      {"REPORT", true, false, {}},
      {"axb", true, false, {}},
      {R"(^a.*\.pdf$)", false, true, {"apple.pdf"}},
      {"a.b", false, true, {"a+b.txt", "aXb.txt"}},
      {"",
       false,
       true,
       {"notes.txt.bak", "abc", "xabcx", "ac", "a+b.txt", "aXb.txt", "report.doc", "apple.pdf",
        "the apple.pdf"}},  // an empty expression matches all
  };
  for (const Case& c : cases) {
    Search(QString::fromUtf8(c.pattern), QStringLiteral("/"), false, c.caseSensitive, c.regex);
    QStringList found = ShownNames();
    QStringList expected = c.found;
    // Both sides are sorted because this test is about which names match; the order has its own
    // test.
    found.sort();
    expected.sort();
    EXPECT_EQ(found, expected) << c.pattern << (c.regex ? " (regular expression)" : "");
  }
  // Finding nothing is no error: the cases without hits show no box.
  EXPECT_TRUE(answerer.Asked().empty());
}

TEST_F(FindTest, WalksDepthFirstInListingOrderAndNamesEachFolder) {
  Engine().MakeDir(u"/docs");
  WriteFile(Engine(), u"/docs/a.txt", Pattern(1, 1));
  Engine().MakeDir(u"/docs/old.d");
  WriteFile(Engine(), u"/docs/old.d/b.txt", Pattern(1, 1));
  WriteFile(Engine(), u"/docs/c.txt", Pattern(1, 1));
  WriteFile(Engine(), u"/d.txt", Pattern(1, 1));
  Engine().MakeDir(u"/e.d");
  WriteFile(Engine(), u"/e.d/f.txt", Pattern(1, 1));

  // The engine lists in the order of creation; a matching folder comes before its contents.
  Search(QStringLiteral(R"(\.)"), QStringLiteral("/"), true, false, true);
  // The folder "docs" has no dot and is no hit itself, yet it is searched. The contents of "old.d"
  // stand between "a.txt" and "c.txt", so the walk goes down at once and not after the rest of the
  // folder.
  EXPECT_EQ(ShownRows(), (QStringList{"/docs|a.txt", "/docs|old.d", "/docs/old.d|b.txt", "/docs|c.txt", "/|d.txt",
                                      "/|e.d", "/e.d|f.txt"}));

  Search(QStringLiteral(R"(\.)"), QStringLiteral("/"), false, false, true);
  EXPECT_EQ(ShownRows(), (QStringList{"/|d.txt", "/|e.d"})) << "no subfolders without the option";

  // The backslash counts as a slash and "old.d/.." cancels out, which leaves "/docs". The rows
  // show this clean form and not the text that was typed.
  Search(QStringLiteral("*.txt"), QStringLiteral("\\docs/./old.d/../"), true);
  EXPECT_EQ(ShownRows(), (QStringList{"/docs|a.txt", "/docs/old.d|b.txt", "/docs|c.txt"}))
      << "the folder is taken canonical";

  // Sets the current folder from which the relative location of the next search is resolved.
  fileMan->ChangeDir(QStringLiteral("/docs"));
  Search(QStringLiteral("b.txt"), QStringLiteral("old.d"), true);
  EXPECT_EQ(ShownRows(), QStringList{"/docs/old.d|b.txt"}) << "a relative folder lies below the current one";
}

TEST_F(FindTest, EmptyCriteriaSearchTheRootForNamesWithADot) {
  Engine().MakeDir(u"/folder");
  Engine().MakeDir(u"/folder.v2");
  WriteFile(Engine(), u"/README", Pattern(1, 1));
  WriteFile(Engine(), u"/readme.md", Pattern(1, 1));
  // The open audit log "$$$eventlog$$$.txt" holds a dot, and is never found.

  Search(QString(), QString(), false);
  // The window writes the values it falls back on into its fields, so the user sees what was
  // searched.
  EXPECT_EQ(window.edFilename->text(), QStringLiteral("*.*"));
  EXPECT_EQ(window.edLocation->text(), QStringLiteral("/"));
  // "*.*" asks for a real dot in the name, so "folder" and "README" are left out. Folders with a
  // dot count as hits like files.
  EXPECT_EQ(ShownNames(), (QStringList{"folder.v2", "readme.md"}));
}

TEST_F(FindTest, RowsShowFolderSizeTypeAndIcon) {
  Engine().MakeDir(u"/Photos");
  WriteFile(Engine(), u"/Photos/Beach.JPG", Pattern(3000, 1));
  Search(QStringLiteral("*"), QStringLiteral("/"), true, false);

  const QAbstractItemModel* model = window.ResultView->model();
  ASSERT_EQ(model->rowCount(), 2);
  EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Name"));
  EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("In Folder"));
  EXPECT_EQ(model->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Size"));
  EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Type"));

  EXPECT_EQ(model->index(0, 0).data().toString(), QStringLiteral("Photos"));
  EXPECT_EQ(model->index(0, 2).data().toString(), QString()) << "a folder shows no size";
  EXPECT_EQ(model->index(0, 3).data().toString(), QStringLiteral("File Folder"));
  // Results runs parallel to the rows of the list: entry 0 belongs to row 0. The icon is read from
  // here, while the texts come from the model.
  EXPECT_EQ(window.Results[0].IconIndex, fileMan->IconCache.GetDirectoryIconIndex());

  EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("/Photos"));
  EXPECT_EQ(model->index(1, 2).data().toString(), FormatSize(3000));
  EXPECT_EQ(model->index(1, 2).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight | Qt::AlignVCenter));
  EXPECT_EQ(model->index(1, 3).data().toString(), fileMan->IconCache.GetTypeName(QStringLiteral(".jpg")));
  // The extension is kept in lower case although the name is "Beach.JPG", which is why the type
  // text above is looked up by ".jpg".
  EXPECT_EQ(window.Results[1].Extension, QStringLiteral(".jpg"));
  EXPECT_GE(window.Results[1].IconIndex, 0);
}

TEST_F(FindTest, InvalidExpressionIsShownAndLeavesNoResults) {
  WriteFile(Engine(), u"/a.txt", Pattern(1, 1));
  // Fills the list first, so that the empty list further down shows a clearing and not just a list
  // that never had rows.
  Search(QStringLiteral("a"), QStringLiteral("/"));
  ASSERT_EQ(ShownNames(), QStringList{"a.txt"});

  answerer.Answer({DialogButton::OK});
  Search(QStringLiteral("(a"), QStringLiteral("/"), true, false, true);
  ASSERT_EQ(answerer.Asked().size(), 1u);
  // Only the fixed heading is compared; the text after it is left open.
  EXPECT_TRUE(answerer.Asked()[0].text.startsWith(QStringLiteral("Invalid regular expression:\n")))
      << answerer.Asked()[0].text.toStdString();
  EXPECT_EQ(window.ResultView->model()->rowCount(), 0);
  EXPECT_TRUE(window.Results.empty());
}

TEST_F(FindTest, MissingFolderGivesOneBoxWithTheEngineMessage) {
  answerer.Answer({DialogButton::OK});
  Search(QStringLiteral("*"), QStringLiteral("/nowhere"));
  // One box for the whole search, even though it was started with subfolders.
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Information);
  EXPECT_EQ(answerer.Asked()[0].buttons, DialogButtons(DialogButton::OK));
  EXPECT_FALSE(answerer.Asked()[0].text.isEmpty());
  EXPECT_EQ(window.ResultView->model()->rowCount(), 0);
}

TEST_F(FindTest, DoubleClickTakesTheFileManagerToTheFirstSelectedHitsFolder) {
  Engine().MakeDir(u"/x");
  Engine().MakeDir(u"/x/y");
  WriteFile(Engine(), u"/x/y/hit.txt", Pattern(1, 1));
  WriteFile(Engine(), u"/x/hit.txt", Pattern(1, 1));
  QStringList changes;
  fileMan->OnDirChanged = [&](TFileMan*, const QString& path) { changes << path; };
  Search(QStringLiteral("hit"), QStringLiteral("/"));
  // The subfolder was created before the file beside it, so its hit is row 0. The checks below
  // rely on these positions.
  ASSERT_EQ(ShownRows(), (QStringList{"/x/y|hit.txt", "/x|hit.txt"}));

  window.show();
  QTreeView* view = window.ResultView;
  // Row 1 is selected first and is also the row double-clicked, yet the file manager must go to
  // the folder of row 0. What counts is the topmost selected row, not the order of selection or
  // the row under the mouse.
  view->selectionModel()->select(view->model()->index(1, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  view->selectionModel()->select(view->model()->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
  emit view->doubleClicked(view->model()->index(1, 0));
  EXPECT_EQ(changes, QStringList{"/x/y"});
  EXPECT_TRUE(window.isVisible());

  // The hit's folder is gone meanwhile: the engine's error is shown and the folder stays.
  Engine().Remove(u"/x/y/hit.txt");
  // The folder goes after its file, once it is empty.
  Engine().Remove(u"/x/y");
  // Moves to a known folder that still exists, so that the last check can tell that the failed
  // jump did not change it. The move reports itself as well, hence the clearing after it.
  fileMan->ChangeDir(QStringLiteral("/"));
  changes.clear();
  answerer.Answer({DialogButton::OK});
  // The selection is still in place, so row 0 again decides and leads to the removed folder.
  emit view->doubleClicked(view->model()->index(0, 0));
  EXPECT_EQ(answerer.Asked().size(), 1u);
  EXPECT_TRUE(changes.isEmpty());
  EXPECT_EQ(Engine().GetCurrentDir(), u"/");
}

TEST_F(FindTest, ClosingClearsTheSearchButKeepsTheFolder) {
  WriteFile(Engine(), u"/a.txt", Pattern(1, 1));
  window.show();
  // Switches all three options on, so that finding them off after closing proves that they were
  // reset.
  Search(QStringLiteral("a"), QStringLiteral("/"), true, true, true);
  ASSERT_EQ(window.ResultView->model()->rowCount(), 1);

  window.close();
  EXPECT_EQ(window.edFilename->text(), QString());
  // The location is the one criterion that outlives closing, so the next search starts in the same
  // folder.
  EXPECT_EQ(window.edLocation->text(), QStringLiteral("/"));
  EXPECT_FALSE(window.cbRecursive->isChecked());
  EXPECT_FALSE(window.cbCaseSensitive->isChecked());
  EXPECT_FALSE(window.cbRegex->isChecked());
  EXPECT_EQ(window.ResultView->model()->rowCount(), 0);
  EXPECT_TRUE(window.Results.empty());
}

}  // namespace
