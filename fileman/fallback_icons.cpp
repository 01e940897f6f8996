#include "fileman/fallback_icons.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace {

// Draws a shape on a unit square scaled to each of the two list sizes.
QIcon DrawIcon(const std::function<void(QPainter&)>& draw) {
  QIcon icon;
  for (const int size : {16, 32}) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(size / 16.0, size / 16.0);
    draw(painter);
    painter.end();
    icon.addPixmap(QPixmap::fromImage(image));
  }
  return icon;
}

}  // namespace

QIcon DrawnFileIcon() {
  return DrawIcon([](QPainter& painter) {
    // A sheet with its upper right corner folded.
    QPainterPath sheet;
    sheet.moveTo(3, 1);
    sheet.lineTo(10, 1);
    sheet.lineTo(13, 4);
    sheet.lineTo(13, 15);
    sheet.lineTo(3, 15);
    sheet.closeSubpath();
    painter.setPen(QPen(QColor(0x70, 0x70, 0x70), 0.8));
    painter.setBrush(Qt::white);
    painter.drawPath(sheet);
    painter.drawPolyline(QPolygonF({QPointF(10, 1), QPointF(10, 4), QPointF(13, 4)}));
  });
}

QIcon DrawnFolderIcon() {
  return DrawIcon([](QPainter& painter) {
    // A folder with a tab on its back.
    painter.setPen(QPen(QColor(0xA0, 0x78, 0x20), 0.8));
    painter.setBrush(QColor(0xE8, 0xC0, 0x50));
    painter.drawRect(QRectF(1, 3, 6, 3));
    painter.setBrush(QColor(0xF5, 0xD2, 0x6A));
    painter.drawRect(QRectF(1, 5, 14, 9));
  });
}
