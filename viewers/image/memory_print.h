#pragma once
// Printing that leaves no clear copy of a document on disk. Qt's own print path on Linux spools
// each job into a temporary file before it hands it to CUPS; here the pages are drawn into a
// PDF held in memory and piped to the print system's client ("lp"), which reads its standard
// input. Every print dialog of the viewers comes from here, with printing to a file switched off.
#include <QImage>
#include <QString>
#include <functional>

class QPrinter;
class QPrintDialog;
class QWidget;

// Draws one page (0-based) onto a painter of the given page size in device pixels.
using PagePainter = std::function<void(int page, class QPainter& painter, const QRect& pageArea)>;

// The viewers' print dialog: page numbers allowed as asked, printing to a file never offered.
QPrintDialog* NewPrintDialog(QPrinter& printer, bool allowPageNumbers, QWidget* parent);

// The PDF of the printer's chosen pages (fromPage..toPage, 1-based, 0 for all) drawn by the
// painter, built in memory.
QByteArray RenderPagesToPdf(const QPrinter& printer, int pageCount, const PagePainter& painter);

// Sends a PDF held in memory to the printer's queue, copies as the printer says. Returns an
// empty string, or the reason the job failed.
QString SendPdfToPrinter(const QByteArray& pdf, const QPrinter& printer, const QString& title);

// The printer set-up: the print dialog, whose choices are kept for the next print.
void PrinterSettingsDialog(QWidget* parent);
// The printer every viewer prints on.
QPrinter& CurrentPrinter();
