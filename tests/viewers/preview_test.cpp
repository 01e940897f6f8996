// The print preview over pages rendered from a real document, and printing through the print
// dialog to a stand-in "lp" that keeps only the first bytes and the size of what it was sent.
#include "viewers/preview/preview.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrintDialog>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "ui/support/modal_driver.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/text/rich_view.h"

namespace {

using namespace ViewerTesting;

// A painter opens on the first page by itself, so newPage() is called only before pages 2 and 3.
// Calling it for page 1 as well would give four pages, the first one blank, and break the page
// counts and ranges the tests expect.
void ThreePages(QPagedPaintDevice& device) {
  QPainter painter(&device);
  for (int page = 1; page <= 3; ++page) {
    if (page > 1) device.newPage();
    painter.drawText(100, 100, QStringLiteral("page %1").arg(page));
  }
}

// Stands in for the print system's "lp": records its arguments, the first four bytes of its
// input and the input's size, nothing else.
class StandInPrinter {
 public:
  // Installs the script as the print command for the life of the object. The old command is read
  // before it is replaced, so the destructor can put it back.
  StandInPrinter() {
    const QString script = folder_.filePath(QStringLiteral("lp"));
    QFile file(script);
    file.open(QIODevice::WriteOnly);
    // dd takes exactly four bytes from the input and wc counts what is left of the same stream, so
    // the 4 is added back: 1000 bytes sent are 4 + 996. Reading to the end also lets the sender
    // finish writing. Every %1 is replaced by the folder, so the results land beside the script.
    file.write(QStringLiteral("#!/bin/sh\n"
                              "echo \"$@\" > '%1/args'\n"
                              "dd bs=4 count=1 of='%1/magic' 2>/dev/null\n"
                              "rest=$(wc -c)\n"
                              "echo $((rest + 4)) > '%1/size'\n")
                   .arg(folder_.path())
                   .toUtf8());
    // The script has to be flushed and closed before it is run, because a system may refuse to
    // execute a file that is still open for writing.
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    previous_ = PrintCommand();
    SetPrintCommand(script);
  }
  // The body runs before the members are destroyed, so the command stops pointing at the script
  // before the folder holding it is removed.
  ~StandInPrinter() { SetPrintCommand(previous_); }

  // Trimming drops the newline that echo adds. A file that was never written reads as empty, so a
  // print that did not happen shows up as a failed comparison in the test.
  QByteArray Read(const char* name) const {
    QFile file(folder_.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
  }

 private:
  QTemporaryDir folder_;
  QString previous_;
};

// Answers the print dialog with OK, after checking that it cannot print to a file.
void AcceptPrintDialog(bool& checked) {
  // Must be set up before the click or trigger that opens the dialog. The flag is captured by
  // reference, so it has to outlive the dialog; it proves that the dialog really appeared.
  WhenModalShown<QPrintDialog>([&checked](QPrintDialog& dialog) {
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
    checked = true;
    dialog.accept();
  });
}

class PreviewTest : public ViewerSafeTest {};

TEST_F(PreviewTest, OpensAtItsOwnScaleAndFollowsTheScaleList) {
  TfmPreview preview;
  preview.SetRenderer(ThreePages);
  preview.show();
  EXPECT_EQ(preview.Preview->PageCount(), 3);
  // The scale in use and the scale list disagree at first: the pages are shown at 34 while the
  // list reads 75%. The list takes effect only once an entry is chosen, which is why the test
  // steps down to 50 and then up to 75.
  EXPECT_EQ(preview.Preview->Scale(), 34);
  EXPECT_EQ(preview.cbScale->currentText(), QStringLiteral("75%"));
  for (QToolButton* button : {preview.tbSingle, preview.tbMultiple, preview.tbFitWidth}) {
    EXPECT_FALSE(button->isChecked());
  }
  const QSize small = preview.Preview->ShownPageSize();
  preview.cbScale->setFocus();
  QTest::keyClick(preview.cbScale, Qt::Key_Down);
  EXPECT_EQ(preview.Preview->Scale(), 50);
  QTest::keyClick(preview.cbScale, Qt::Key_Up);
  EXPECT_EQ(preview.Preview->Scale(), 75);
  // Going from 34 to 75 enlarges the page about 2.2 times, so twice the first width is a bound
  // that leaves room for rounding.
  EXPECT_GT(preview.Preview->ShownPageSize().width(), 2 * small.width());
}

TEST_F(PreviewTest, RowsAndColumnsLayThePagesOutOnlyInMultiplePagesMode) {
  TfmPreview preview;
  preview.SetRenderer(ThreePages);
  preview.resize(900, 700);
  preview.show();
  const QSize single = preview.Preview->ShownPageSize();
  // In the starting mode the row count is stored but does not change the page size.
  preview.seRows->setValue(2);
  EXPECT_EQ(preview.Preview->Rows(), 2);
  EXPECT_EQ(preview.Preview->ShownPageSize(), single) << "the set scale still rules";

  preview.tbMultiple->click();
  EXPECT_TRUE(preview.tbMultiple->isChecked());
  EXPECT_EQ(preview.Preview->ScaleMode(), TPreviewScaleMode::smColsRows);
  const QSize twoRows = preview.Preview->ShownPageSize();
  // With one row instead of two, each page may use the full height of the view, so it has to grow
  // without another click on the button.
  preview.seRows->setValue(1);
  EXPECT_GT(preview.Preview->ShownPageSize().height(), twoRows.height()) << "re-laid at once";

  preview.tbFitWidth->click();
  EXPECT_FALSE(preview.tbMultiple->isChecked());
  const QSize fitted = preview.Preview->ShownPageSize();
  // While the width is being fitted, a choice from the list is stored as the scale but leaves both
  // the mode and the page size alone.
  preview.cbScale->setFocus();
  QTest::keyClick(preview.cbScale, Qt::Key_Down);
  EXPECT_EQ(preview.Preview->Scale(), 50);
  EXPECT_EQ(preview.Preview->ScaleMode(), TPreviewScaleMode::smPageWidth);
  EXPECT_EQ(preview.Preview->ShownPageSize(), fitted);

  // Going back to a single page resets the grid to one by one and returns to the plain scale mode.
  preview.tbSingle->click();
  EXPECT_EQ(preview.Preview->Rows(), 1);
  EXPECT_EQ(preview.Preview->Cols(), 1);
  EXPECT_EQ(preview.Preview->ScaleMode(), TPreviewScaleMode::smScale);
}

TEST_F(PreviewTest, PrintSendsThePagesToThePrintSystemAndNeverToAFile) {
  // Declared first and so destroyed last: the old print command comes back only after the preview
  // is gone.
  StandInPrinter printer;
  TfmPreview preview;
  preview.SetRenderer(ThreePages);
  bool checked = false;
  AcceptPrintDialog(checked);
  preview.tbPrint->click();
  EXPECT_TRUE(checked);
  EXPECT_EQ(printer.Read("magic"), QByteArray("%PDF"));
  // Equal sizes show that the whole of the preview's data reached the command, not just its
  // beginning.
  EXPECT_EQ(printer.Read("size").toLongLong(), preview.Preview->Pages().size());
  EXPECT_TRUE(printer.Read("args").contains("-P 1-3"));
}

TEST_F(PreviewTest, TheEditorPrintsItsDocument) {
  StandInPrinter printer;
  PutDocument(QStringLiteral("/print.txt"), "printed words");
  auto editor = OpenEditor(QStringLiteral("/print.txt"));
  bool checked = false;
  AcceptPrintDialog(checked);
  editor->acPrint->trigger();
  EXPECT_TRUE(checked);
  EXPECT_EQ(printer.Read("magic"), QByteArray("%PDF"));
  // The short text fits on one page, so the range runs from 1 to 1.
  EXPECT_TRUE(printer.Read("args").contains("-P 1-1"));
}

TEST_F(PreviewTest, AFailingPrintSystemIsReported) {
  // No such program exists, so the print dialog is still accepted as usual and the failure comes
  // only when the command is started. The answer to the message has to be queued before the click,
  // like the one for the dialog.
  SetPrintCommand(QStringLiteral("/nonexistent/lp"));
  TfmPreview preview;
  preview.SetRenderer(ThreePages);
  bool checked = false;
  AcceptPrintDialog(checked);
  answerer.Answer({DialogButton::OK});
  preview.tbPrint->click();
  EXPECT_EQ(answerer.AskedTexts(), QStringList({QStringLiteral("The document could not be sent to the printer!")}));
  SetPrintCommand(QStringLiteral("lp"));
}

}  // namespace
