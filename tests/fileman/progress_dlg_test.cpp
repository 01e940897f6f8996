// The progress window: its percentages, the Cancel that reaches the running operation, and a
// window that only the operation can close.
#include "fileman/ui/progress_dlg.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <cstdint>
#include <vector>

#include "fileman/support/fileops_fixture.h"
#include "fileman/support/window_safe_fixture.h"
#include "fileman/ui/copy_animation.h"
#include "fileman/ui/elided_label.h"
#include "fileman/ui/progress_percent.h"

namespace {

using namespace FileManTesting;

// Drives the progress window directly and through a real copy, and checks the percentage
// arithmetic it relies on. An operation opens the window, sends it file and total reports, and
// closes it at the end. A click on Cancel does not stop anything itself: the window remembers it
// and hands it back through the cancel flag of the next report. Starting another operation clears
// that memory.
constexpr uint64_t kGiB = uint64_t{1} << 30;

TEST(ProgressPercentTest, RoundsHalvesUpAndStaysWithinTheBar) {
  struct Case {
    uint64_t done, total;
    int percent;
  };
  // The exact quotient is rounded, not cut off: 2 of 3 is 66.67 and gives 67, while 1 of 201 is
  // just under 0.5 and gives 0. A total of 0 gives 0 instead of dividing by zero, and 7 of 3 is
  // held at 100.
  const Case cases[] = {
      {0, 0, 0},  // an empty file
      {5, 0, 0},  // nothing to measure against
      {1, 3, 33},
      {2, 3, 67},
      {3 * kGiB, 6 * kGiB, 50},  // beyond 32 bits
      {1, 200, 1},               // half a percent rounds up
      {1, 201, 0},
      {7, 3, 100},                       // more done than planned
      {UINT64_MAX / 2, UINT64_MAX, 50},  // no overflow in done x 100
      {UINT64_MAX - 1, UINT64_MAX, 100},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ProgressPercent(c.done, c.total), c.percent) << c.done << " of " << c.total;
  }
}

class ProgressDlgTest : public WindowSafeTest {
 protected:
  // Each test gets its own window, so a Cancel from one test cannot reach the next.
  TfmProgressDlg dialog;
};

TEST_F(ProgressDlgTest, ShowsTheOperationApplicationModalWithoutACloseBox) {
  // Leaves an old text in the label, so that the empty text expected below proves that
  // BeginOperation clears it.
  dialog.lbDetails->SetFullText(QStringLiteral("from the last operation"));
  dialog.BeginOperation(QStringLiteral("Extracting Files"));
  EXPECT_TRUE(dialog.isVisible());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Extracting Files"));
  EXPECT_EQ(dialog.windowModality(), Qt::ApplicationModal);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowSystemMenuHint);
  EXPECT_EQ(dialog.lbDetails->FullText(), QString());

  // Escape and close() are the two usual ways to dismiss a dialog; both have to be ignored while
  // the operation runs.
  QTest::keyClick(&dialog, Qt::Key_Escape);
  dialog.close();
  EXPECT_TRUE(dialog.isVisible()) << "only the end of the operation closes the window";
  dialog.EndOperation();
  EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDlgTest, ShowsTextsAndPercentagesOfFileAndTotal) {
  dialog.BeginOperation(QStringLiteral("Copying Files"));
  bool cancel = false;
  // The single report text is split before "to", which gives the two lines expected below. 2 of 3
  // fills the file bar to 67, and 1 of 3 fills the total bar to 33.
  dialog.ShowFileProgress(QStringLiteral("/Tom & Jerry.txt to /Private"), 2, 3, cancel);
  dialog.ShowTotalProgress(cancel, 1, 3);
  // The source and the destination each have their own line.
  EXPECT_EQ(dialog.lbDetails->text(), QStringLiteral("/Tom & Jerry.txt\nto /Private"));
  EXPECT_EQ(dialog.lbDetails->textFormat(), Qt::PlainText);
  EXPECT_EQ(dialog.ProgressBar->value(), 67);
  EXPECT_EQ(dialog.lbSub->text(), QStringLiteral("67%"));
  EXPECT_EQ(dialog.TotalProgressBar->value(), 33);
  EXPECT_EQ(dialog.lbTotal->text(), QStringLiteral("33%"));
  EXPECT_FALSE(cancel);
  dialog.EndOperation();
}

TEST_F(ProgressDlgTest, CancelReachesTheOperationAtItsNextReportAndLastsUntilTheNextOperation) {
  dialog.BeginOperation(QStringLiteral("Copying Files"));
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  // The second click must not undo the first: Cancel is not a toggle.
  QTest::mouseClick(dialog.btCancel, Qt::LeftButton);
  EXPECT_TRUE(dialog.Cancelled);
  EXPECT_TRUE(dialog.isVisible());

  // Each report gets its own flag, starting at false, so both kinds of report are shown to pass
  // the cancel on by themselves.
  bool fileCancel = false;
  bool totalCancel = false;
  dialog.ShowFileProgress(QString(), 1, 2, fileCancel);
  dialog.ShowTotalProgress(totalCancel, 0, 100);
  EXPECT_TRUE(fileCancel);
  EXPECT_TRUE(totalCancel);
  dialog.EndOperation();

  dialog.BeginOperation(QStringLiteral("Moving Files"));
  // Without this reset, the new operation would be cancelled at its first report.
  EXPECT_FALSE(dialog.Cancelled);
  bool cancel = true;  // set by someone else: a report never clears it
  dialog.ShowFileProgress(QString(), 1, 2, cancel);
  EXPECT_TRUE(cancel);
  dialog.EndOperation();
}

class ProgressDlgOperationTest : public WindowSafeTest {
 protected:
  TfmProgressDlg dialog;
};

TEST_F(ProgressDlgOperationTest, CancelWhileTheListIsPreparedCopiesNothing) {
  for (const WideString name : {u"/one.txt", u"/two.txt"}) WriteFile(Engine(), name, Pattern(5000, 1));
  Engine().MakeDir(u"/target");
  std::vector<QString> texts;
  fileMan->OnOperationStart = [this](TFileMan*, const QString& caption) { dialog.BeginOperation(caption); };
  fileMan->OnFileProgress = [&](TFileMan*, const QString& text, uint64_t done, uint64_t total, bool& cancel) {
    texts.push_back(text);
    // The click comes before the report is passed to the window, so this same report already
    // carries the cancel back to the file manager.
    if (texts.size() == 1) QTest::mouseClick(dialog.btCancel, Qt::LeftButton);  // "Preparing the File List..."
    dialog.ShowFileProgress(text, done, total, cancel);
  };
  fileMan->OnTotalProgress = [this](TFileMan*, bool& cancel, uint64_t done, uint64_t total) {
    dialog.ShowTotalProgress(cancel, done, total);
  };
  // The end must be signalled after a cancel too, or the window, which cannot be closed by hand,
  // would stay open.
  fileMan->OnOperationEnd = [this](TFileMan*) { dialog.EndOperation(); };

  fileMan->CopyItems({QStringLiteral("/one.txt"), QStringLiteral("/two.txt")}, QStringLiteral("/target"));
  // One text means the operation stopped while preparing its list: no report for either file
  // followed, and the target folder stays empty.
  EXPECT_EQ(texts, std::vector<QString>{QStringLiteral("Preparing the File List...")});
  EXPECT_TRUE(Names(Engine(), u"/target").empty());
  EXPECT_FALSE(dialog.isVisible());
}

}  // namespace
