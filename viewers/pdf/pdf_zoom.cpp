#include "viewers/pdf/pdf_zoom.h"

#include <QtGlobal>
#include <cmath>

namespace {
constexpr int kLast = static_cast<int>(kPdfZoomTable.size()) - 1;
}

int PdfZoomInIndex(int index, int zoom) {
  if (index < 0) {
    for (int step = 0; step < kLast; ++step)
      if (kPdfZoomTable[step] > zoom) return step;
    return kLast;
  }
  return index < kLast ? index + 1 : index;
}

int PdfZoomOutIndex(int index, int zoom) {
  if (index < 0) {
    for (int step = kLast; step > 0; --step)
      if (kPdfZoomTable[step] < zoom) return step;
    return 0;
  }
  return index > 0 ? index - 1 : index;
}

int PdfZoomResolution(int zoom) { return zoom * 96 / 100; }

QSize PdfPagePixels(QSizeF points, int resolution) {
  return QSize(qMax(1, static_cast<int>(std::lround(points.width() * resolution / 72.0))),
               qMax(1, static_cast<int>(std::lround(points.height() * resolution / 72.0))));
}

int PdfFitZoom(int room, int size100) {
  if (size100 <= 0) return 100;
  const int zoom = static_cast<int>(100LL * room / size100);
  return qBound(kPdfZoomTable.front(), zoom, kPdfZoomTable.back());
}
