/*
 * Paints a document into a PDF in memory, asks for printer, copies and page range, and pipes the
 * PDF into the print command. The dialogs work on the one QPrinter behind CurrentPrinter(), so
 * what is chosen in one is preset in the next. AskPrintChoice copies the outcome into a
 * TPrintChoice, which SendToPrinter turns into command arguments without looking at the QPrinter
 * again.
 */
#include "viewers/preview/print_job.h"

#include <QBuffer>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <algorithm>
#include <memory>

#include "platform/wide_exception.h"
#include "ui/core/translation.h"

namespace {

QString& Command() {
  static QString command = QStringLiteral("lp");
  return command;
}

constexpr int kRenderResolution = 300;
constexpr int kSpoolTimeoutMs = 60000;

}  // namespace

QString PrintCommand() { return Command(); }
void SetPrintCommand(const QString& command) { Command() = command; }

QByteArray RenderPagesToPdf(const TPageRenderer& renderer, const QPageLayout& layout) {
  QByteArray pdf;
  {
    // The inner scope matters: QPdfWriter completes the PDF when it is destroyed. Declared after
    // the buffer, it goes first, while the buffer is still open; returning from inside the scope
    // would risk an incomplete PDF.
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(kRenderResolution);
    writer.setPageLayout(layout);
    writer.setCreator(QString());
    renderer(writer);
  }
  return pdf;
}

// Built on the first call instead of at program start, because a QPrinter needs the application
// object.
QPrinter& CurrentPrinter() {
  static QPrinter printer(QPrinter::HighResolution);
  return printer;
}

QPageLayout CurrentPrinterLayout() { return CurrentPrinter().pageLayout(); }

QPrintDialog* NewPrintDialog(QPrinter& printer, bool allowPageNumbers, QWidget* parent) {
  auto* dialog = new QPrintDialog(&printer, parent);
  dialog->setOption(QAbstractPrintDialog::PrintToFile, false);
  dialog->setOption(QAbstractPrintDialog::PrintPageRange, allowPageNumbers);
  return dialog;
}

void PrinterSettingsDialog(QWidget* parent) {
  std::unique_ptr<QPrintDialog> dialog(NewPrintDialog(CurrentPrinter(), true, parent));
  dialog->exec();
}

std::optional<TPrintChoice> AskPrintChoice(QWidget* parent, int pageCount) {
  QPrinter& printer = CurrentPrinter();
  std::unique_ptr<QPrintDialog> dialog(NewPrintDialog(printer, true, parent));
  dialog->setMinMax(1, pageCount);
  dialog->setFromTo(1, pageCount);
  if (dialog->exec() != QDialog::Accepted) return std::nullopt;
  TPrintChoice choice;
  choice.printer = printer.printerName();
  choice.copies = printer.copyCount();
  choice.collate = printer.collateCopies();
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    choice.fromPage = printer.fromPage();
    // With 10 pages, a range of 3 to 50 becomes 3 to 10. The inner max keeps the upper bound from
    // falling below fromPage, which std::clamp requires.
    choice.toPage = std::clamp(printer.toPage(), choice.fromPage, std::max(choice.fromPage, pageCount));
  } else {
    choice.fromPage = 1;
    choice.toPage = pageCount;
  }
  return choice;
}

void SendToPrinter(const QByteArray& pdf, const TPrintChoice& choice) {
  QStringList arguments;
  if (!choice.printer.isEmpty()) arguments << QStringLiteral("-d") << choice.printer;
  arguments << QStringLiteral("-n") << QString::number(std::max(1, choice.copies));
  if (!choice.title.isEmpty()) arguments << QStringLiteral("-t") << choice.title;
  arguments << QStringLiteral("-o")
            << (choice.collate ? QStringLiteral("collate=true") : QStringLiteral("collate=false"));
  arguments << QStringLiteral("-P") << QStringLiteral("%1-%2").arg(choice.fromPage).arg(choice.toPage);
  QProcess spooler;
  spooler.setProcessChannelMode(QProcess::MergedChannels);
  spooler.start(PrintCommand(), arguments);
  bool sent = spooler.waitForStarted();
  if (sent) {
    sent = spooler.write(pdf) == pdf.size();
    // Closing the channel gives the command its end of input; without it the command would wait
    // for more and run into the time-out.
    spooler.closeWriteChannel();
    // waitForFinished stands first so that it runs even after a short write.
    sent = spooler.waitForFinished(kSpoolTimeoutMs) && sent && spooler.exitStatus() == QProcess::NormalExit &&
           spooler.exitCode() == 0;
  }
  if (!sent) {
    // After a time-out the command is still running, so it is ended and waited for before the
    // QProcess is destroyed by the throw.
    spooler.kill();
    spooler.waitForFinished();
    throw EWideException(Translation::Translate(N_("The document could not be sent to the printer!")).toStdU16String());
  }
}
