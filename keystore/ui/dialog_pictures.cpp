/*
 * Paints the two pictures from the same parts: a blue gradient, a padlock and the name in white.
 * Every measure is a fraction of the requested size, so the parts keep their places at any scale.
 */
#include "keystore/ui/dialog_pictures.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kDeepBlue(22, 48, 92);
const QColor kLightBlue(64, 120, 190);

// The gradient's end differs from its start along one axis only, so the colour changes straight
// across or straight down.
void PaintBackground(QPainter& painter, QSize size, Qt::Orientation direction) {
  const QPointF end = direction == Qt::Horizontal ? QPointF(size.width(), 0) : QPointF(0, size.height());
  QLinearGradient gradient(QPointF(0, 0), end);
  gradient.setColorAt(0, kDeepBlue);
  gradient.setColorAt(1, kLightBlue);
  painter.fillRect(QRect(QPoint(0, 0), size), gradient);
}

// A padlock whose body fills the square of the given side at the given place.
void PaintPadlock(QPainter& painter, QPointF topLeft, qreal side) {
  // Pen, brush and antialiasing are put back at the end, so the name is painted with the painter's
  // earlier state.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  // For a side of 100 the body starts 45 down and is 55 high, leaving the room above for the
  // shackle.
  const QRectF body(topLeft.x(), topLeft.y() + side * 0.45, side, side * 0.55);
  QPen shackle(QColor(230, 236, 245), side * 0.12, Qt::SolidLine, Qt::RoundCap);
  painter.setPen(shackle);
  painter.setBrush(Qt::NoBrush);
  QPainterPath arc;
  arc.moveTo(body.left() + side * 0.22, body.top());
  arc.lineTo(body.left() + side * 0.22, topLeft.y() + side * 0.28);
  // Half a circle from the left over the top to the right. For a side of 100 the legs stand at 22
  // and 78, and both meet the arc 28 below the top.
  arc.arcTo(QRectF(body.left() + side * 0.22, topLeft.y(), side * 0.56, side * 0.56), 180, -180);
  arc.lineTo(body.right() - side * 0.22, body.top());
  painter.drawPath(arc);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(240, 196, 64));
  // Drawn after the shackle so that it covers the round ends of the legs.
  painter.drawRoundedRect(body, side * 0.08, side * 0.08);
  painter.setBrush(kDeepBlue);
  painter.drawEllipse(QPointF(body.center().x(), body.center().y() - side * 0.04), side * 0.07, side * 0.07);
  painter.drawRect(QRectF(body.center().x() - side * 0.03, body.center().y(), side * 0.06, side * 0.14));
  painter.restore();
}

void PaintName(QPainter& painter, const QRectF& place, qreal pixelSize, Qt::Alignment alignment) {
  QFont font = painter.font();
  // Qt needs a pixel size above 0, and a tiny picture could round down to it.
  font.setPixelSize(qMax(1, qRound(pixelSize)));
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(place, alignment, QStringLiteral("Kelvane"));
}

}  // namespace

QPixmap LoginBanner(QSize size) {
  QPixmap banner(size);
  QPainter painter(&banner);
  // A new pixmap has undefined content, so the background must cover all of it first.
  PaintBackground(painter, size, Qt::Horizontal);
  // At a height of 64 the padlock is 38.4 wide with a margin of 12.8; it starts at 25.6 and the
  // name at 89.6.
  const qreal side = size.height() * 0.6;
  const qreal margin = (size.height() - side) / 2;
  PaintPadlock(painter, QPointF(margin * 2, margin), side);
  const QRectF namePlace(margin * 4 + side, 0, size.width() - margin * 4 - side, size.height());
  PaintName(painter, namePlace, size.height() * 0.4, Qt::AlignLeft | Qt::AlignVCenter);
  return banner;
}

QPixmap WizardPicture(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  PaintBackground(painter, size, Qt::Vertical);
  // At 150 by 330 the padlock is 75 wide, starts at 37.5 across and 59.4 down, and the name begins
  // at 149.4.
  const qreal side = size.width() * 0.5;
  PaintPadlock(painter, QPointF((size.width() - side) / 2, size.height() * 0.18), side);
  const QRectF namePlace(0, size.height() * 0.18 + side * 1.2, size.width(), side * 0.5);
  PaintName(painter, namePlace, size.width() * 0.16, Qt::AlignHCenter | Qt::AlignTop);
  return picture;
}
