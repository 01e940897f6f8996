#pragma once
// Small PDF documents written byte by byte for the PDF viewer's tests: pages of chosen sizes,
// each filled with one grey box, an optional outline, and optional encryption with an open
// password (the standard security handler, revision 2: RC4 with a 40-bit key).
#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

namespace ViewerTesting {

struct PdfOutlineItem {
  QString title;  // Latin-1
  int page = 0;   // 1-based; 0 points nowhere
  QList<PdfOutlineItem> children;
};

struct PdfSpec {
  QList<QSizeF> pages = {QSizeF(612, 792)};  // in points
  QList<PdfOutlineItem> outline;
  QByteArray userPassword;  // empty: not encrypted
  QByteArray marker;        // written as a comment into every page's drawing
};

QByteArray BuildPdf(const PdfSpec& spec);

}  // namespace ViewerTesting
