/*
 * Grabs the window from the screen once it is exposed, and turns down an empty or nearly uniform
 * image before saving, so a blank window leaves no new picture.
 */
#include "ui/support/screenshot.h"

#include <QImage>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <cstdio>
#include <set>

namespace {

// Samples every second pixel of every second row and stops at the third colour. One or two colours
// still count as flat, so a plain area with a single text colour is refused.
bool IsFlat(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height() && colours.size() < 3; y += 2) {
    for (int x = 0; x < image.width() && colours.size() < 3; x += 2) {
      colours.insert(image.pixel(x, y));
    }
  }
  return colours.size() < 3;
}

}  // namespace

int SaveScreenshot(QWidget* window, const QString& picture) {
  if (!window || !QTest::qWaitForWindowExposed(window)) {
    std::fprintf(stderr, "the window was not shown\n");
    return 1;
  }
  QTest::qWait(300);  // lets the window paint everything it shows
  const QImage image = window->screen()->grabWindow(window->winId()).toImage();
  if (image.isNull() || IsFlat(image)) {
    std::fprintf(stderr, "the screenshot is empty\n");
    return 1;
  }
  if (!image.save(picture, "PNG")) {
    std::fprintf(stderr, "cannot save %s\n", qPrintable(picture));
    return 1;
  }
  std::printf("%dx%d\n", window->width(), window->height());
  return 0;
}
