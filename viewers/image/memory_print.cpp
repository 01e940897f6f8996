/*
 * Draws pages into a PDF in memory and pipes it to the "lp" client. The printer from
 * CurrentPrinter carries the user's choices from the dialog to RenderPagesToPdf (page range,
 * layout, resolution) and SendPdfToPrinter (queue, copies).
 */
#include "viewers/image/memory_print.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>

#include "ui/core/translation.h"

// Created on the first call and then shared, so choices made in one dialog are still there for the
// next job.
QPrinter& CurrentPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

// The caller deletes the dialog; it works directly on the printer, which must outlive it.
QPrintDialog* NewPrintDialog(QPrinter& printer, bool allowPageNumbers, QWidget* parent) {
  auto* dialog = new QPrintDialog(&printer, parent);
  dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog->setOption(QAbstractPrintDialog::PrintPageRange, allowPageNumbers);
  return dialog;
}

QByteArray RenderPagesToPdf(const QPrinter& printer, int pageCount, const PagePainter& paintPage) {
  QByteArray pdf;
  QBuffer buffer(&pdf);
  buffer.open(QIODevice::WriteOnly);
  {
    // The inner block destroys the writer before pdf is returned.
    QPdfWriter writer(&buffer);
    writer.setPageLayout(printer.pageLayout());
    writer.setResolution(qMax(72, printer.resolution()));
    writer.setCreator(QStringLiteral("Kelvane"));
    int first = 1;
    int last = pageCount;
    // Limits the range to the pages that exist: 2 to 9 of 5 pages prints 2 to 5.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
      first = qMax(1, printer.fromPage());
      last = qMin(pageCount, printer.toPage() > 0 ? printer.toPage() : pageCount);
    }
    QPainter painter(&writer);
    for (int page = first; page <= last; ++page) {
      // The writer starts with its first page open, so a new one is needed only between pages.
      if (page > first) writer.newPage();
      paintPage(page - 1, painter, painter.viewport());
    }
    painter.end();
  }
  return pdf;
}

QString SendPdfToPrinter(const QByteArray& pdf, const QPrinter& printer, const QString& title) {
  QStringList arguments;
  if (!printer.printerName().isEmpty()) arguments << QStringLiteral("-d") << printer.printerName();
  arguments << QStringLiteral("-n") << QString::number(qMax(1, printer.copyCount()));
  if (!title.isEmpty()) arguments << QStringLiteral("-t") << title;
  QProcess client;
  client.start(QStringLiteral("lp"), arguments);
  if (!client.waitForStarted()) return client.errorString();
  client.write(pdf);
  // Closing the channel signals the end of input, without which lp would go on waiting for data.
  client.closeWriteChannel();
  if (!client.waitForFinished(60000)) {
    client.kill();
    client.waitForFinished();
    return client.errorString();
  }
  if (client.exitStatus() != QProcess::NormalExit || client.exitCode() != 0)
    return QString::fromLocal8Bit(client.readAllStandardError()).trimmed();
  return QString();
}

void PrinterSettingsDialog(QWidget* parent) {
  QPrintDialog* dialog = NewPrintDialog(CurrentPrinter(), true, parent);
  dialog->exec();
  delete dialog;
}
