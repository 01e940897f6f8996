// Printing of the image and PDF viewers: the print dialog never offers printing to a file, the
// pages are drawn into a PDF held in memory, and the job is piped to a stand-in print command
// without any file in between.
#include <QBuffer>
#include <QFile>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include "ui/support/modal_driver.h"
#include "viewers/image/iviewer.h"
#include "viewers/support/pdf_builder.h"
#include "viewers/support/viewer_safe_fixture.h"
#include "viewers/pdf/pdfviewer.h"
#include "viewers/preview/preview.h"
#include "viewers/preview/print_job.h"

namespace {

// The buffer is declared before the document that reads from it, so it is destroyed after it. A
// job that was never recorded arrives as an empty array and gives no pages, which fails the
// callers' counts.
int PdfPages(const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  return document.pageCount();
}

// Prints through a shell script in a temporary folder and reads back what that script recorded.
// The print command and the printer's settings are shared by the whole process, so TearDown resets
// them for the next test.
class ViewerPrintTest : public ViewerTesting::ViewerSafeTest {
 protected:
  // A stand-in print command: records its arguments and the job it read, then exits with the
  // given code.
  void InstallPrintCommand(int exitCode) {
    ASSERT_TRUE(folder.isValid());
    const QString script = folder.filePath(QStringLiteral("lp"));
    QFile client(script);
    ASSERT_TRUE(client.open(QIODevice::WriteOnly));
    // The first arg() fills %1 and %2 in one pass, the second fills %3; the shell's own %s is left
    // alone, as Qt only replaces a percent sign followed by digits. Each argument is written with
    // a space after it, so tests can search for "-n 3 -t a.png". The job is read to its end before
    // the script exits, also with a failing code.
    client.write(QStringLiteral("#!/bin/sh\nprintf '%s ' \"$@\" > '%1'\ncat > '%2'\nexit %3\n")
                     .arg(folder.filePath(QStringLiteral("arguments")), folder.filePath(QStringLiteral("job")))
                     .arg(exitCode)
                     .toUtf8());
    // Closing writes out the buffered text, and Linux refuses to run a file that is still open for
    // writing.
    client.close();
    client.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    previousCommand = PrintCommand();
    SetPrintCommand(script);
  }
  void TearDown() override {
    // Empty when the test installed no command; the current one is then left as it is.
    if (!previousCommand.isEmpty()) SetPrintCommand(previousCommand);
    CurrentPrinter().setCopyCount(1);
    CurrentPrinter().setPrintRange(QPrinter::AllPages);
    ViewerSafeTest::TearDown();
  }
  QByteArray Recorded(const char* name) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString Arguments() { return QString::fromUtf8(Recorded("arguments")).trimmed(); }

  // Answers the next print dialog with OK, after checking it cannot print to a file; a range
  // other than 0 is chosen in the dialog as the user would.
  void AcceptPrintDialog(int fromPage = 0, int toPage = 0) {
    // Must be set up before the print action is triggered, since that call blocks until the dialog
    // closes. The checks inside run only if a dialog appears, so tests look at asked afterwards.
    WhenModalShown<QPrintDialog>([this, fromPage, toPage](QPrintDialog& dialog) {
      asked = true;
      EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
      EXPECT_TRUE(dialog.testOption(QAbstractPrintDialog::PrintPageRange));
      if (fromPage > 0) {
        // These object names belong to Qt's own print dialog, not to this program; the ASSERT
        // below reports it if they are not found.
        auto* range = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
        auto* from = dialog.findChild<QSpinBox*>(QStringLiteral("from"));
        auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
        ASSERT_TRUE(range && from && to);
        range->setChecked(true);
        to->setValue(toPage);
        from->setValue(fromPage);
      }
      dialog.accept();
    });
  }

  std::unique_ptr<TfmIView> OpenPicture() {
    Engine().MakeDir(u"/pics");
    PutDocument(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(16, 16, "png"));
    auto viewer = std::make_unique<TfmIView>();
    EXPECT_TRUE(viewer->OpenImages(FileRows(QStringLiteral("/pics")), 0).isEmpty());
    // The tests look for this title after -t in the command's arguments.
    viewer->setWindowTitle(QStringLiteral("a.png"));
    return viewer;
  }

  QTemporaryDir folder;
  QString previousCommand;
  bool asked = false;
};

TEST_F(ViewerPrintTest, TheImageViewerPipesOnePageWithItsTitleAndSetsTheCopiesBackToOne) {
  InstallPrintCommand(0);
  auto viewer = OpenPicture();
  // The dialog is accepted unchanged, so the 3 set here has to reach the command as -n 3.
  // Afterwards the shared printer must be back at 1, or the next job would be printed three times
  // too.
  CurrentPrinter().setCopyCount(3);
  AcceptPrintDialog();
  viewer->acPrint->trigger();
  EXPECT_TRUE(asked);
  const QString arguments = Arguments();
  EXPECT_TRUE(arguments.contains(QStringLiteral("-n 3 -t a.png"))) << arguments.toStdString();
  EXPECT_TRUE(arguments.contains(QStringLiteral("-P 1-1"))) << arguments.toStdString();
  EXPECT_EQ(PdfPages(Recorded("job")), 1);
  EXPECT_EQ(CurrentPrinter().copyCount(), 1);
}

TEST_F(ViewerPrintTest, TheImageViewersPreviewIsThePrintPreviewWindowWithThePicture) {
  InstallPrintCommand(0);
  auto viewer = OpenPicture();
  int pages = 0;
  // Two modal windows are nested here. The handler for the print dialog is set up while the
  // preview is open and before the click, which returns only once that dialog is closed. Rejecting
  // the preview then lets the trigger below return.
  WhenModalShown<TfmPreview>([&](TfmPreview& preview) {
    pages = preview.Preview->PageCount();
    AcceptPrintDialog();
    preview.tbPrint->click();
    preview.reject();
  });
  viewer->acPrintPreview->trigger();
  EXPECT_EQ(pages, 1);
  EXPECT_TRUE(asked);
  EXPECT_TRUE(Arguments().contains(QStringLiteral("-t a.png")));
  EXPECT_EQ(PdfPages(Recorded("job")), 1);
}

TEST_F(ViewerPrintTest, ThePdfViewerPrintsOnlyTheChosenPages) {
  InstallPrintCommand(0);
  ViewerTesting::PdfSpec spec;
  spec.pages = {QSizeF(200, 200), QSizeF(300, 200), QSizeF(200, 300), QSizeF(100, 100)};
  PutDocument(QStringLiteral("/doc.pdf"), ViewerTesting::BuildPdf(spec));
  TfmPDFView viewer;
  ASSERT_TRUE(viewer.OpenDocument(OpenSafeStream(QStringLiteral("/doc.pdf")), false).isEmpty());
  AcceptPrintDialog(2, 3);
  viewer.acPrint->trigger();
  EXPECT_TRUE(asked);
  EXPECT_EQ(PdfPages(Recorded("job")), 2);
  // Pages 2 and 3 were chosen, but the job holds only those two and they count from 1 again, so
  // the command gets 1-2. Passing 2-3 on would skip the first of them and ask for a third that is
  // not there.
  EXPECT_TRUE(Arguments().contains(QStringLiteral("-P 1-2"))) << Arguments().toStdString();
}

TEST_F(ViewerPrintTest, AFailingPrintCommandIsTheFailedToPrintBoxOfThePdfViewer) {
  // The script still reads the whole job and then exits with 1, so the failure is seen in the exit
  // code and not in starting the command or writing to it.
  InstallPrintCommand(1);
  PutDocument(QStringLiteral("/doc.pdf"), ViewerTesting::BuildPdf({}));
  TfmPDFView viewer;
  ASSERT_TRUE(viewer.OpenDocument(OpenSafeStream(QStringLiteral("/doc.pdf")), false).isEmpty());
  AcceptPrintDialog();
  answerer.Answer({DialogButton::OK});
  viewer.acPrint->trigger();
  ASSERT_EQ(answerer.Asked().size(), 1u);
  EXPECT_EQ(answerer.Asked()[0].text, QStringLiteral("Failed to Print the document!"));
  EXPECT_EQ(answerer.Asked()[0].type, DialogType::Error);
}

// Opens the settings dialog without a viewer or a job and rejects it, so no print command is
// installed.
TEST_F(ViewerPrintTest, ThePrinterSettingsDialogNeverPrintsToAFile) {
  WhenModalShown<QPrintDialog>([&](QPrintDialog& dialog) {
    asked = true;
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
    dialog.reject();
  });
  PrinterSettingsDialog(nullptr);
  EXPECT_TRUE(asked);
}

}  // namespace
