/*
 * Fits a picture onto a page and wraps that drawing as a renderer for the print preview.
 */
#include "viewers/image/picture_print.h"

#include <QPagedPaintDevice>
#include <QPainter>

// A 4000 by 2000 picture on a 1000 by 1000 page becomes 1000 by 500, placed 250 down.
void PaintPictureOnPage(const QImage& picture, QPainter& painter, const QRect& pageArea) {
  if (picture.isNull() || pageArea.isEmpty()) return;
  QSize size = picture.size();
  if (size.width() > pageArea.width() || size.height() > pageArea.height())
    size.scale(pageArea.size(), Qt::KeepAspectRatio);
  const QRect target(pageArea.x() + (pageArea.width() - size.width()) / 2,
                     pageArea.y() + (pageArea.height() - size.height()) / 2, size.width(), size.height());
  painter.drawImage(target, picture);
}

// The lambda captures the image by value, so the viewer may change pictures meanwhile.
TPageRenderer PicturePage(const QImage& picture) {
  return [picture](QPagedPaintDevice& device) {
    QPainter painter(&device);
    PaintPictureOnPage(picture, painter, painter.viewport());
  };
}
