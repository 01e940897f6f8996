#include "viewers/image/image_zoom.h"

#include <cmath>

#include "viewers/image/zoom_steps.h"

int ScalePercent(double scale) {
  // A small allowance keeps 0.37 (37.0 %) from showing as 36 after the division.
  return static_cast<int>(std::floor(scale * 100.0 + 1e-9));
}

int ImageZoomInIndex(int index, double scale) { return ZoomInIndex(kImageZoomTable, index, ScalePercent(scale)); }

int ImageZoomOutIndex(int index, double scale) { return ZoomOutIndex(kImageZoomTable, index, ScalePercent(scale)); }
