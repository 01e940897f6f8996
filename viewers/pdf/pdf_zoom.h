#pragma once
// The PDF viewer's zoom: whole percentages on a table of steps, each rendered at a resolution of
// 96 dots per inch at 100 %. Fits are clamped to the table's range, so a tiny or a huge window
// never asks for a page a few pixels or tens of thousands of pixels wide.
#include <QSize>
#include <QSizeF>
#include <array>

inline constexpr std::array<int, 6> kPdfZoomTable = {25, 50, 100, 150, 200, 300};
inline constexpr int kPdfZoomNone = -1;
inline constexpr int kPdfActualSizeIndex = 2;

int PdfZoomInIndex(int index, int zoom);
int PdfZoomOutIndex(int index, int zoom);

// Resolution of a zoom: zoom × 96 / 100 in whole dots per inch.
int PdfZoomResolution(int zoom);
// The pixel size of a page given in points (1/72 inch) at a resolution.
QSize PdfPagePixels(QSizeF points, int resolution);
// A fit's zoom: 100 × room / the page's size at 100 %, truncated, within the table's range.
int PdfFitZoom(int room, int size100);
