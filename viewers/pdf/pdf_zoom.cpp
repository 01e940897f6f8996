/*
 * Converts zoom percentages to render resolutions and page pixels, and free room back to a
 * percentage.
 */
#include "viewers/pdf/pdf_zoom.h"

#include <QtGlobal>
#include <cmath>

#include "viewers/image/zoom_steps.h"

int PdfZoomInIndex(int index, int zoom) { return ZoomInIndex(kPdfZoomTable, index, zoom); }

int PdfZoomOutIndex(int index, int zoom) { return ZoomOutIndex(kPdfZoomTable, index, zoom); }

int PdfZoomResolution(int zoom) { return zoom * 96 / 100; }

// A 612-point side at 96 dpi gives 816 pixels; the minimum of 1 avoids an empty size.
QSize PdfPagePixels(QSizeF points, int resolution) {
  return QSize(qMax(1, static_cast<int>(std::lround(points.width() * resolution / 72.0))),
               qMax(1, static_cast<int>(std::lround(points.height() * resolution / 72.0))));
}

// Room 500 for size 816 gives 61.
int PdfFitZoom(int room, int size100) {
  if (size100 <= 0) return 100;
  const int zoom = static_cast<int>(100LL * room / size100);
  return qBound(kPdfZoomTable.front(), zoom, kPdfZoomTable.back());
}
