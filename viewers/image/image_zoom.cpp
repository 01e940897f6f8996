#include "viewers/image/image_zoom.h"

#include <cmath>

namespace {
constexpr int kLast = static_cast<int>(kImageZoomTable.size()) - 1;
}

int ScalePercent(double scale) {
  // A small allowance keeps 0.37 (37.0 %) from showing as 36 after the division.
  return static_cast<int>(std::floor(scale * 100.0 + 1e-9));
}

int ImageZoomInIndex(int index, double scale) {
  if (index < 0) {
    const int percent = ScalePercent(scale);
    for (int step = 0; step < kLast; ++step)
      if (kImageZoomTable[step] > percent) return step;
    return kLast;
  }
  return index < kLast ? index + 1 : index;
}

int ImageZoomOutIndex(int index, double scale) {
  if (index < 0) {
    const int percent = ScalePercent(scale);
    for (int step = kLast; step >= 0; --step)
      if (kImageZoomTable[step] < percent) return step;
    return 0;
  }
  return index > 0 ? index - 1 : index;
}
