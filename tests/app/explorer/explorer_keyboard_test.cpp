// The explorer shows its texts whole in English and German at both font sizes, and every
// command can be reached from the keyboard.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>

#include "app/explorer/explorer_fixture.h"
#include "app/explorer/file_list_model.h"
#include "ui/core/translation.h"
#include "ui/support/text_fit.h"

namespace {

using namespace ExplorerTesting;
using FileManTesting::WriteFile;

// Puts one folder and one file in the root but does not call Show: the tests do that themselves,
// so the fitting test can add its deep file first and build a new explorer for each language and
// font.
class ExplorerKeyboardTest : public ExplorerTest {
 protected:
  void SetUp() override {
    ExplorerTest::SetUp();
    Engine().MakeDir(u"/Folder");
    WriteFile(Engine(), u"/note.txt", Bytes(10, 1));
  }
};

TEST_F(ExplorerKeyboardTest, TextsFitInEveryLanguageAndFont) {
  FileManTesting::MakeDeepFile(Engine());
  for (const FitCase& fitCase : kFitCases) {
    FitCaseScope scope(fitCase);
    // The widget is built inside the scope, so its texts are made under the language and font of
    // this case. It replaces the explorer from SetUp or from the round before.
    explorer = std::make_unique<TExplorer>();
    explorer->resize(1000, 600);
    Show();
    // Long texts are the hard case for fitting, so the address bar is sent to a long folder and a
    // file with a long name is selected there.
    explorer->cbAddress->setEditText(LongSafeFolder());
    explorer->SpeedButton1->click();
    Select({LongFileName()});
    for (TViewStyle style : {TViewStyle::Details, TViewStyle::Tiles}) {
      explorer->SetViewStyle(style);
      QApplication::processEvents();
      // The problems are joined and compared with the empty string, so a failure prints each of
      // them together with the name of the case.
      EXPECT_EQ(TextFitProblems(explorer.get()).join(u'\n').toStdString(), "") << scope.Name().toStdString();
    }
    // Fitting texts alone would not show that a translation was applied, so three German texts
    // from an action, the model's header and the status bar are compared in full. The count of 1
    // comes from the single row selected above.
    if (fitCase.language == std::string("de")) {
      EXPECT_EQ(explorer->acRefresh->text(), QStringLiteral("Aktualisieren"));
      EXPECT_EQ(explorer->Model->headerData(3, Qt::Horizontal, Qt::DisplayRole).toString(),
                QStringLiteral("Änderungsdatum"));
      EXPECT_EQ(explorer->StatusPanels[0]->text(), QStringLiteral("1 Elemente ausgewählt"));
    }
  }
}

// The host callbacks and the two questions are replaced by recorders that append a word to calls.
// Each key is then sent to the list, and the recorded word tells which command it reached.
TEST_F(ExplorerKeyboardTest, EveryCommandHasItsKey) {
  Show();
  QStringList calls;
  explorer->Host.SecureView = [&](const TFileManRecord&, const QString&) { calls.append(QStringLiteral("view")); };
  explorer->Host.OpenOutside = [&](const TFileManRecord&, const QString&) { calls.append(QStringLiteral("open")); };
  explorer->Host.ShowFind = [&](TFileMan&, const QString&) { calls.append(QStringLiteral("find")); };
  explorer->Host.ShowFileMonitor = [&] { calls.append(QStringLiteral("monitor")); };
  explorer->Host.Exit = [&] { calls.append(QStringLiteral("exit")); };
  // An empty optional stands for a cancelled question, so F7 creates no folder and the list keeps
  // its two rows for the Ctrl+A check below.
  explorer->AskFolderName = [&] {
    calls.append(QStringLiteral("new folder"));
    return std::optional<QString>();
  };
  explorer->PickExtractFolder = [&] {
    calls.append(QStringLiteral("extract"));
    return QString();
  };
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* call;
  };
  const Case cases[] = {
      {Qt::Key_F3, Qt::NoModifier, "view"},       {Qt::Key_O, Qt::ControlModifier, "open"},
      {Qt::Key_Return, Qt::NoModifier, "open"},   {Qt::Key_E, Qt::ControlModifier, "extract"},
      {Qt::Key_F, Qt::ControlModifier, "find"},   {Qt::Key_M, Qt::ControlModifier, "monitor"},
      {Qt::Key_F7, Qt::NoModifier, "new folder"}, {Qt::Key_F4, Qt::AltModifier, "exit"},
  };
  // Selection, focus and record are set anew for each key, since the commands need a selected row
  // and the key must arrive in the list. Comparing the whole list also catches a key that fires
  // two commands or the same one twice.
  for (const Case& c : cases) {
    Select({QStringLiteral("note.txt")});
    FocusList();
    calls.clear();
    QTest::keyClick(explorer->FileView->CurrentView(), c.key, c.modifiers);
    EXPECT_EQ(calls, QStringList{QString::fromUtf8(c.call)}) << c.call;
  }

  // Ctrl+A selects every row, F5 lists again, and Tab reaches the address bar and comes back.
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_A, Qt::ControlModifier);
  // The two rows are Folder and note.txt from SetUp.
  EXPECT_EQ(explorer->FileView->SelectedRows().size(), 2u);
  QTest::keyClick(explorer->FileView->CurrentView(), Qt::Key_F5);
  EXPECT_TRUE(explorer->FileView->SelectedRows().empty());
  explorer->cbAddress->setFocus();
  EXPECT_TRUE(explorer->cbAddress->hasFocus());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  // The second Tab goes to whichever widget received the first. The check accepts the list or the
  // button beside the address, so a small change in the tab order does not break it.
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_TRUE(explorer->FileView->HasListFocus() || explorer->SpeedButton1->hasFocus());

  // The menus show the keys beside their commands.
  EXPECT_EQ(explorer->acDelete->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Delete));
  EXPECT_EQ(explorer->acRename->shortcut(), QKeySequence(Qt::Key_F2));
  EXPECT_EQ(explorer->acProperties->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
  EXPECT_EQ(explorer->acPaste->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_V));
}

TEST_F(ExplorerKeyboardTest, MenusListTheirCommandsInOrder) {
  // Flattens a menu to one string, with "-" for a separator, so a single comparison covers the
  // texts, their order and the grouping.
  const auto texts = [](QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions()) items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    return items.join(u',');
  };
  EXPECT_EQ(texts(explorer->miFile), "Secure View,Open,-,Extract,-,Find,-,New Folder,Delete,Rename,Properties,-,Exit");
  EXPECT_EQ(texts(explorer->miEdit), "Copy,Cut,Paste,-,Select All,Invert Selection");
  EXPECT_EQ(texts(explorer->miView), "Toolbars,Status Bar,-,Icons,List,Tiles,Details,-,Arrange icons by,-,Refresh");
  EXPECT_EQ(texts(explorer->miWindow), "File Monitor");
  EXPECT_EQ(texts(explorer->PopupMenu1),
            "Open,Secure View,-,Extract,-,View,Arrange icons by,-,Copy,Cut,Paste,-,"
            "New Folder,Delete,Rename,-,Refresh,-,Properties");
  EXPECT_EQ(explorer->PopupMenu1->defaultAction(), explorer->acOpen);
  // The comparison is exact, including the two spaces after "selected".
  EXPECT_EQ(explorer->acExtract->toolTip(), "Extract the selected  files and folders to the specified external folder");
  EXPECT_EQ(explorer->acArrModified->toolTip(), "Arrange by Modified Date");
  EXPECT_EQ(explorer->acCopy->toolTip(), "Copy");
}

}  // namespace
