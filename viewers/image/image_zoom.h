#pragma once
// The image viewer's zoom steps. Zoom In and Zoom Out walk a table of percentages; the first
// step from a free scale (a fit, or the start) goes to the nearest table entry beyond it.
#include <array>

inline constexpr std::array<int, 17> kImageZoomTable = {5,   10,  15,   20,   30,   50,   100,  150,  200,
                                                        300, 500, 1000, 1500, 2000, 3000, 5000, 10000};
inline constexpr int kImageZoomNone = -1;

// The table position after Zoom In from index (kImageZoomNone: from the scale's truncated percent).
int ImageZoomInIndex(int index, double scale);
int ImageZoomOutIndex(int index, double scale);

// The scale's percentage as the status bar shows it: truncated.
int ScalePercent(double scale);
