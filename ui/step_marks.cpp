/*
 * Paints the two step marks from digit patterns. StepMarkImage picks the pattern and colours it
 * pixel by pixel through ColourOfCode.
 */
#include "ui/step_marks.h"

namespace {

// One digit per pixel, rows from the top: 0 background, 1 blue, 2 navy, 3 grey, 4 black, 5 yellow.
constexpr const char* kCheckMark[kStepMarkHeight] = {
    "000000000000120", "000000000001222", "000000000012233", "000000000122330", "000000001223300", "210000012233000",
    "221100122330000", "322211223300000", "032222233000000", "003222330000000", "000323300000000", "000033000000000",
};

// StepMarkImage reads 15 digits from each of the 12 rows, so an edited pattern must keep exactly
// that size.
constexpr const char* kArrow[kStepMarkHeight] = {
    "000000004400000", "000000004540000", "000000004554000", "444444444555400", "455555555555540", "045555555555554",
    "004555555555554", "000455555555540", "000044444555400", "000000004554000", "000000004540000", "000000004400000",
};

QColor ColourOfCode(char code, const QColor& background) {
  switch (code) {
    case '1':
      return QColor(0, 0, 255);
    case '2':
      return QColor(0, 0, 128);
    case '3':
      return QColor(128, 128, 128);
    case '4':
      return QColor(0, 0, 0);
    case '5':
      return QColor(255, 255, 0);
    default:
      return background;
  }
}

}  // namespace

QImage StepMarkImage(StepMark mark, const QColor& background) {
  const auto& pattern = mark == StepMark::Done ? kCheckMark : kArrow;
  // This format has no alpha channel, so the background is painted in rather than left
  // transparent. A new QImage is uninitialised, which is why the loops set every pixel. In the
  // arrow, row 3 has '4' at x = 0 and '5' at x = 9, giving black and yellow.
  QImage image(kStepMarkWidth, kStepMarkHeight, QImage::Format_RGB32);
  for (int y = 0; y < kStepMarkHeight; ++y) {
    for (int x = 0; x < kStepMarkWidth; ++x) {
      image.setPixelColor(x, y, ColourOfCode(pattern[y][x], background));
    }
  }
  return image;
}
