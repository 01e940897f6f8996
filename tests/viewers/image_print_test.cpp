// Printing of the image and PDF viewers: the print dialog never offers printing to a file, the
// pages are drawn into a PDF held in memory, and the job is piped to the print system's client
// (a stand-in "lp" on the PATH here) without any file in between.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfDocument>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryDir>

#include "ui/support/modal_driver.h"
#include "ui/support/window_test.h"
#include "viewers/image/iviewer.h"
#include "viewers/image/memory_print.h"
#include "viewers/media_support/viewer_safe_fixture.h"
#include "viewers/pdf/pdfviewer.h"

namespace {

class MemoryPrintTest : public WindowTest {
 protected:
  // A stand-in print client: records its arguments and how many bytes it read, then exits with
  // the given code.
  void InstallClient(int exitCode) {
    ASSERT_TRUE(folder.isValid());
    QFile client(folder.filePath(QStringLiteral("lp")));
    ASSERT_TRUE(client.open(QIODevice::WriteOnly));
    client.write(
        QStringLiteral("#!/bin/sh\nprintf '%s ' \"$@\" > '%1'\nwc -c > '%2'\necho 'printer on fire' >&2\nexit %3\n")
            .arg(folder.filePath(QStringLiteral("arguments")), folder.filePath(QStringLiteral("bytes")))
            .arg(exitCode)
            .toUtf8());
    client.close();
    client.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    savedPath = qgetenv("PATH");
    qputenv("PATH", folder.path().toUtf8() + ":" + savedPath);
  }
  void TearDown() override {
    if (!savedPath.isEmpty()) qputenv("PATH", savedPath);
    WindowTest::TearDown();
  }
  QString Recorded(const char* name) {
    QFile file(folder.filePath(QString::fromLatin1(name)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).trimmed() : QString();
  }

  QTemporaryDir folder;
  QByteArray savedPath;
};

int PdfPages(const QByteArray& pdf) {
  QBuffer buffer;
  buffer.setData(pdf);
  buffer.open(QIODevice::ReadOnly);
  QPdfDocument document;
  document.load(&buffer);
  return document.pageCount();
}

TEST_F(MemoryPrintTest, ThePrintDialogNeverPrintsToAFile) {
  QPrinter printer;
  for (bool pages : {true, false}) {
    std::unique_ptr<QPrintDialog> dialog(NewPrintDialog(printer, pages, nullptr));
    EXPECT_FALSE(dialog->testOption(QAbstractPrintDialog::PrintToFile));
    EXPECT_EQ(dialog->testOption(QAbstractPrintDialog::PrintPageRange), pages);
  }
}

TEST_F(MemoryPrintTest, ThePagesAreDrawnIntoAPdfInMemoryForTheChosenRange) {
  QPrinter printer;
  QList<int> drawn;
  auto paint = [&](int page, QPainter& painter, const QRect& area) {
    drawn << page;
    painter.fillRect(area.adjusted(10, 10, -10, -10), Qt::gray);
  };
  EXPECT_EQ(PdfPages(RenderPagesToPdf(printer, 4, paint)), 4);
  EXPECT_EQ(drawn, (QList<int>{0, 1, 2, 3}));
  drawn.clear();
  printer.setPrintRange(QPrinter::PageRange);
  printer.setFromTo(2, 3);
  EXPECT_EQ(PdfPages(RenderPagesToPdf(printer, 4, paint)), 2);
  EXPECT_EQ(drawn, (QList<int>{1, 2}));
}

TEST_F(MemoryPrintTest, TheJobIsPipedToThePrintClient) {
  InstallClient(0);
  QPrinter printer;
  printer.setCopyCount(3);
  // Qt keeps only the name of an installed printer; without one the client takes its default.
  const QString destination =
      printer.printerName().isEmpty() ? QString() : QStringLiteral("-d %1 ").arg(printer.printerName());
  const QByteArray pdf = RenderPagesToPdf(printer, 1, [](int, QPainter&, const QRect&) {});
  EXPECT_EQ(SendPdfToPrinter(pdf, printer, QStringLiteral("Image viewer")), QString());
  EXPECT_EQ(Recorded("arguments"), destination + QStringLiteral("-n 3 -t Image viewer"));
  EXPECT_EQ(Recorded("bytes"), QString::number(pdf.size()));
}

TEST_F(MemoryPrintTest, AFailingPrintClientIsReported) {
  InstallClient(1);
  QPrinter printer;
  EXPECT_EQ(SendPdfToPrinter(QByteArray("%PDF-1.4"), printer, QString()), QStringLiteral("printer on fire"));
}

class ViewerPrintTest : public ViewerTesting::ViewerSafeTest {};

TEST_F(ViewerPrintTest, TheImageViewersPrintAsksWithoutPrintToFile) {
  Engine().MakeDir(u"/pics");
  WriteSafeFile(QStringLiteral("/pics/a.png"), ViewerTesting::EncodedImage(16, 16, "png"));
  TfmIView viewer;
  ASSERT_TRUE(viewer.OpenImages(FileRows(QStringLiteral("/pics")), 0).isEmpty());
  bool asked = false;
  WhenModalShown<QPrintDialog>([&](QPrintDialog& dialog) {
    asked = true;
    EXPECT_FALSE(dialog.testOption(QAbstractPrintDialog::PrintToFile));
    dialog.reject();
  });
  viewer.acPrint->trigger();
  EXPECT_TRUE(asked);
}

}  // namespace
