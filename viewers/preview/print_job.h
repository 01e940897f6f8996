#pragma once
// Printing without a clear copy on any disk, for every viewer. The pages are painted into a PDF
// held in memory, and that PDF goes to the print system through the standard input of its "lp"
// command, so no temporary file is made on the way (Qt's own printer would spool through one).
// Every print dialog of the viewers comes from here, with printing to a file switched off.
#include <QByteArray>
#include <QPageLayout>
#include <QString>
#include <functional>
#include <optional>

class QPagedPaintDevice;
class QPrintDialog;
class QPrinter;
class QWidget;

// Paints every page of a document on the device, starting a new page with newPage().
using TPageRenderer = std::function<void(QPagedPaintDevice& device)>;

// The pages as a PDF in memory, laid out on the page of the layout.
QByteArray RenderPagesToPdf(const TPageRenderer& renderer, const QPageLayout& layout);

// The printer every viewer prints on; the printer settings and print dialogs keep their choices
// in it for the next print.
QPrinter& CurrentPrinter();
// Its page layout.
QPageLayout CurrentPrinterLayout();
// The printer set-up: the print dialog on the current printer, its choices kept.
void PrinterSettingsDialog(QWidget* parent);
// The viewers' print dialog on the printer: page numbers allowed as asked, never printing to a file.
QPrintDialog* NewPrintDialog(QPrinter& printer, bool allowPageNumbers, QWidget* parent);

struct TPrintChoice {
  QString printer;
  QString title;  // the job's name in the queue; none when empty
  int copies = 1;
  bool collate = true;
  int fromPage = 1;  // 1-based, both included
  int toPage = 1;
};

// The print dialog on the current printer with page limits 1 to pageCount and that range preset;
// nothing when the user cancels.
std::optional<TPrintChoice> AskPrintChoice(QWidget* parent, int pageCount);

// Hands the PDF to the print system. Throws EWideException when it cannot be printed.
void SendToPrinter(const QByteArray& pdf, const TPrintChoice& choice);

// The command that takes print jobs on its standard input; "lp" unless changed (by tests).
QString PrintCommand();
void SetPrintCommand(const QString& command);
