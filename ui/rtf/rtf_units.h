#pragma once
// RTF measures in twips (1/1440 inch) and half-points; QTextDocument in pixels at 96 per inch
// (the resolution Qt's own document writers assume) and points.
#include <QtGlobal>
#include <algorithm>
#include <cmath>

namespace Rtf {

inline constexpr double kTwipsPerPixel = 15.0;

inline double TwipsToPixels(int twips) { return twips / kTwipsPerPixel; }

// Rounded and held within int; a value that is not a number counts as 0.
inline int RoundToInt(double value) {
  if (std::isnan(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), -2147483647.0, 2147483647.0));
}

inline int PixelsToTwips(double pixels) { return RoundToInt(pixels * kTwipsPerPixel); }

inline int PointsToHalfPoints(double points) { return RoundToInt(points * 2.0); }

}  // namespace Rtf
