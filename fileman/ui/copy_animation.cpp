/*
 * Paints each frame from the frame number alone, so nothing about the flight is kept between
 * paints. paintEvent draws both folders first and the sheet over them, at a place and turn worked
 * out from the progress. The frame number comes from the base class, which is given the frame
 * count and interval.
 */
#include "fileman/ui/copy_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {

constexpr int kFrameMilliseconds = 60;
constexpr QSize kSize(272, 60);
constexpr QSize kFolder(48, 36);
constexpr QSize kSheet(18, 24);

void DrawFolder(QPainter& painter, const QRectF& place) {
  const QColor front(0xF2, 0xC1, 0x4E);
  const QColor back(0xD9, 0xA2, 0x2B);
  QPainterPath tab;
  tab.addRoundedRect(QRectF(place.left(), place.top(), place.width() * 0.45, place.height() * 0.3), 3, 3);
  painter.setPen(QPen(back.darker(130), 1));
  painter.setBrush(back);
  painter.drawPath(tab);
  // The back starts at 15% of the height and the tab reaches down to 30%, so they overlap without
  // a gap; the front then covers everything from 30% down.
  painter.drawRoundedRect(place.adjusted(0, place.height() * 0.15, 0, 0), 3, 3);
  painter.setBrush(front);
  painter.drawRoundedRect(place.adjusted(0, place.height() * 0.3, 0, 0), 3, 3);
}

void DrawSheet(QPainter& painter, const QPointF& centre, qreal turn) {
  painter.save();
  painter.translate(centre);
  painter.rotate(turn);
  // Centred on the origin, which translate has moved to centre, so that the sheet turns about its
  // own middle.
  const QRectF sheet(-kSheet.width() / 2.0, -kSheet.height() / 2.0, kSheet.width(), kSheet.height());
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), 1));
  painter.setBrush(Qt::white);
  painter.drawRect(sheet);
  painter.setPen(QPen(QColor(0x70, 0x90, 0xC0), 1));
  for (int line = 1; line <= 4; ++line) {
    // Four lines part the height into fifths: 24 / 5 puts them 4.8 apart, with the same space
    // above the first and below the last.
    const qreal y = sheet.top() + line * sheet.height() / 5.0;
    painter.drawLine(QPointF(sheet.left() + 3, y), QPointF(sheet.right() - 3, y));
  }
  // Undoes the shift and turn, which would otherwise apply to whatever is painted next.
  painter.restore();
}

}  // namespace

TCopyAnimation::TCopyAnimation(QWidget* parent) : TFrameAnimation(kFrameCount, kFrameMilliseconds, parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(kSize);
}

QSize TCopyAnimation::sizeHint() const { return kSize; }

void TCopyAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const qreal bottom = height() - 2;
  const QRectF from(4, bottom - kFolder.height(), kFolder.width(), kFolder.height());
  const QRectF to(width() - 4 - kFolder.width(), bottom - kFolder.height(), kFolder.width(), kFolder.height());
  DrawFolder(painter, from);
  DrawFolder(painter, to);
  // The sheet rises out of the first folder, arcs over and drops into the second.
  const qreal progress = static_cast<qreal>(Frame()) / (kFrameCount - 1);
  // Dividing by the count less one makes frame 0 give progress 0 and frame 23 give 1, so x runs
  // from one folder's centre, 28, to the other's, 244.
  const qreal x = from.center().x() + (to.center().x() - from.center().x()) * progress;
  const qreal lift = std::sin(progress * M_PI) * (from.top() - kSheet.height() / 2.0 - 2);
  const qreal y = from.center().y() - lift;
  // Leans from -20 to 20 degrees, upright halfway.
  DrawSheet(painter, QPointF(x, y), -20 + 40 * progress);
}
