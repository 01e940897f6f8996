// The file manager's windows show their texts whole, in English and German, at the default font
// and at 13 points, filled with a file five folders deep: progress, properties, search, file
// monitor and the temporary-copy question. Then what keeps them so: long paths shortened in the
// middle with the whole path at hand, the copying animation, Escape in the search window and
// the question's border and focus.
#include "ui/support/text_fit.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

#include "engine/path.h"
#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"
#include "fileman/ui/copy_animation.h"
#include "fileman/ui/elided_label.h"
#include "fileman/ui/file_monitor.h"
#include "fileman/ui/find.h"
#include "fileman/ui/progress_dlg.h"
#include "fileman/ui/properties.h"
#include "fileman/ui/temp_choice.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"

namespace {

using namespace FileManTesting;

// Used only as text to fill the windows. The closing slash matters, because file names are
// appended to it directly.
const QString kTemporaryFolder = QStringLiteral("/run/user/1000/kelvane-temporary-copies/");

class FileWindowsTextFitTest : public WindowSafeTest {
 protected:
  // Waits until the window is exposed, so that the texts are measured in the layout really on
  // screen. The problems come back one per line and an empty string means none, so comparing with
  // "" prints the whole list when a test fails. EXPECT rather than ASSERT, since a fatal assertion
  // cannot be used in a function that returns a value.
  static std::string Problems(QWidget* window) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
    return TextFitProblems(window).join(u'\n').toStdString();
  }
};

TEST_F(FileWindowsTextFitTest, EveryWindowInEveryLanguageAndFont) {
  MakeDeepFile(Engine());
  const QString deepFile = LongSafeFolder() + u'/' + LongFileName();
  // The last part of the path and all before it: "/a/b/c" would give "c" here and "/a/b" for the
  // parent folder.
  const QString lastFolder = LongSafeFolder().section(u'/', -1);
  const QString parentFolder = LongSafeFolder().section(u'/', 0, -2);
  LogInAs(TAccessLevel::Admin);
  for (const FitCase& fitCase : kFitCases) {
    // Declared before the windows of this round, so each of them is built after the case has been
    // set and destroyed before the scope ends. A window moved out of the loop would not be built
    // anew for each case.
    FitCaseScope scope(fitCase);
    const std::string name = scope.Name().toStdString();

    TfmProgressDlg progress;
    progress.BeginOperation(Translation::Translate("Copying"));
    bool cancel = false;
    // The pattern is translated first and filled afterwards: the lookup needs the bare "%s to %s",
    // and a translation may then word the sentence in its own way around the two paths.
    progress.ShowFileProgress(FillPlaceholders(Translation::Translate("%s to %s"), {deepFile, kTemporaryFolder}), 1, 3,
                              cancel);
    progress.ShowTotalProgress(cancel, 1, 3);
    EXPECT_EQ(Problems(&progress), "") << "progress, " << name;
    progress.EndOperation();

    // Two items: the file in the deepest folder, then that folder itself as an item of its parent,
    // so the window is measured for a file and for a folder.
    for (const auto& [folder, item] :
         {std::pair(LongSafeFolder(), LongFileName()), std::pair(parentFolder, lastFolder)}) {
      TfmProperties properties;
      properties.ShowItem(*fileMan, Row(folder, item), folder);
      properties.show();
      EXPECT_EQ(Problems(&properties), "") << "properties of " << item.toStdString() << ", " << name;
      // The label may draw the folder shortened, so the whole path is checked through FullText()
      // and not through the visible text.
      EXPECT_EQ(properties.lbLocation->FullText(), folder);
    }

    TfmFind find;
    find.FileMan = fileMan.get();
    find.show();
    find.edFilename->setText(QStringLiteral("*"));
    find.edLocation->setText(QStringLiteral("/"));
    find.cbRecursive->setChecked(true);
    find.Button1->click();
    // The five nested folders and the file, found from the root down. Fatal, because the fit check
    // below would prove little on a list with rows missing.
    ASSERT_EQ(find.Results.size(), 6u);
    EXPECT_EQ(Problems(&find), "") << "search, " << name;

    TfmFileMon monitor;
    monitor.FileMan = fileMan.get();
    const TMonitoredState states[] = {TMonitoredState::Editing, TMonitoredState::Finished, TMonitoredState::Cancelled,
                                      TMonitoredState::NotCleanedUp};
    // One row for each of the four states, so their wordings are measured side by side in the same
    // list.
    for (TMonitoredState state : states) {
      monitor.Items.push_back({kTemporaryFolder + QStringLiteral("1234567_") + LongFileName(), LongFileName(),
                               LongSafeFolder(), state, -1, TMonitoredState::Cancelled});
    }
    // Items is filled directly here, so the rows have to be built from it before the window is
    // measured.
    monitor.Retranslate();
    monitor.show();
    EXPECT_EQ(Problems(&monitor), "") << "file monitor, " << name;

    TfmTempChoice choice;
    choice.show();
    EXPECT_EQ(Problems(&choice), "") << "temporary copy, " << name;
  }
}

TEST_F(FileWindowsTextFitTest, LongPathsAreShortenedInTheMiddleWithTheWholePathAsToolTip) {
  TfmProgressDlg progress;
  progress.BeginOperation(QStringLiteral("Copying"));
  bool cancel = false;
  const QString source = LongSafeFolder() + u'/' + LongFileName();
  progress.ShowFileProgress(source + QStringLiteral(" to /Private"), 1, 3, cancel);
  // How much of a path fits depends on the label's width, so the shortened text is read only once
  // the window is on screen.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  // The label puts the destination on a line of its own: the blank before "to" has become a line
  // break, and the full text keeps that form too.
  EXPECT_EQ(progress.lbDetails->FullText(), source + QStringLiteral("\nto /Private"));
  const QStringList shown = progress.lbDetails->text().split(u'\n');
  ASSERT_EQ(shown.size(), 2);
  // 0x2026 is the ellipsis character. The start of the path and the file's extension must both
  // survive, which holds only if the cut lies between them.
  EXPECT_TRUE(shown[0].startsWith(QStringLiteral("/Projekt")) && shown[0].endsWith(QStringLiteral(".docx")) &&
              shown[0].contains(QChar(0x2026)))
      << shown[0].toStdString();
  EXPECT_EQ(shown[1], QStringLiteral("to /Private")) << "the destination stays in sight";
  EXPECT_EQ(progress.lbDetails->toolTip(), progress.lbDetails->FullText());

  // A short text shows whole, with no tool tip; a text not of that form stays as it is.
  progress.ShowFileProgress(QStringLiteral("/a.txt to /b"), 1, 3, cancel);
  EXPECT_EQ(progress.lbDetails->text(), QStringLiteral("/a.txt\nto /b"));
  EXPECT_EQ(progress.lbDetails->toolTip(), QString());
  progress.ShowFileProgress(QStringLiteral("Preparing the File List..."), 0, 100, cancel);
  EXPECT_EQ(progress.lbDetails->text(), QStringLiteral("Preparing the File List..."));
  progress.EndOperation();

  TfmFileMon monitor;
  monitor.Items.push_back({kTemporaryFolder + LongFileName(), LongFileName(), QStringLiteral("/"),
                           TMonitoredState::Editing, -1, TMonitoredState::Cancelled});
  // Builds the rows from Items without the window being shown; topLevelItem(0) would be null
  // without it. The tool tip of column 1 must hold the unshortened path.
  monitor.Retranslate();
  EXPECT_EQ(monitor.FileView->topLevelItem(0)->toolTip(1), kTemporaryFolder + LongFileName());
}

TEST_F(FileWindowsTextFitTest, CopyingAnimationPlaysOnlyWhileTheWindowIsShown) {
  TfmProgressDlg progress;
  EXPECT_FALSE(progress.Animate->IsPlaying());
  progress.BeginOperation(QStringLiteral("Copying"));
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&progress));
  EXPECT_TRUE(progress.Animate->IsPlaying());
  // Kept to compare with a later picture: a frame number that advances does not prove that the
  // widget repaints.
  const QImage first = progress.Animate->grab().toImage();
  // qWait keeps the event loop running, which a plain sleep would not, so the animation can
  // advance. Whoever changes its speed or number of frames must see that it does not stand at
  // frame 0 again after this time.
  QTest::qWait(200);
  EXPECT_NE(progress.Animate->Frame(), 0);
  EXPECT_NE(progress.Animate->grab().toImage(), first) << "the picture moves";
  progress.EndOperation();
  EXPECT_FALSE(progress.Animate->IsPlaying());
}

TEST_F(FileWindowsTextFitTest, EscapeClearsTheSearchAsClosingDoes) {
  TfmFind find;
  find.FileMan = fileMan.get();
  find.show();
  find.edFilename->setText(QStringLiteral("*"));
  find.edLocation->setText(QStringLiteral("/Look here"));
  find.cbRegex->setChecked(true);
  // An empty record put in by hand stands for an earlier search, so that the clearing of Results
  // can be seen without running one.
  find.Results.push_back(TFileManRecord());
  QTest::keyClick(&find, Qt::Key_Escape);
  EXPECT_FALSE(find.isVisible());
  EXPECT_EQ(find.edFilename->text(), QString());
  EXPECT_FALSE(find.cbRegex->isChecked());
  EXPECT_TRUE(find.Results.empty());
  // The location is the one field that outlives closing here: name, regex box and results are
  // cleared, while the folder stays for the next search.
  EXPECT_EQ(find.edLocation->text(), QStringLiteral("/Look here"));
}

TEST_F(FileWindowsTextFitTest, TemporaryCopyQuestionIsFixedAndStartsAtItsDefaultButton) {
  TfmTempChoice choice;
  choice.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&choice));
  // A window whose smallest and largest sizes are equal cannot be resized by the user.
  EXPECT_EQ(choice.minimumSize(), choice.maximumSize()) << "not resizable";
  // For a top-level window, focusWidget() names the child that gets the focus once the window is
  // active, so the check does not depend on the desktop activating it.
  EXPECT_EQ(choice.focusWidget(), static_cast<QWidget*>(choice.btUSB));
  EXPECT_TRUE(choice.btUSB->isDefault());
}

}  // namespace
