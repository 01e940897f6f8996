/*
 * Paints one frame of a magnifying glass circling over a folder. TFrameAnimation supplies the
 * frame number, from which paintEvent works out the position of the glass, so no state is kept
 * between paints.
 */
#include "app/device/search_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace {

// 24 frames of 80 ms make one round last 1.92 s.
constexpr int kFrameInterval = 80;  // ms
constexpr int kFramesPerRound = 24;

}  // namespace

TSearchAnimation::TSearchAnimation(QWidget* parent) : TFrameAnimation(kFramesPerRound, kFrameInterval, parent) {
  setFixedSize(sizeHint());
}

void TSearchAnimation::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF area = rect().adjusted(4, 8, -4, -4);

  // The folder: a tab and a body.
  QPainterPath folder;
  folder.addRoundedRect(QRectF(area.left(), area.top(), area.width() * 0.4, area.height() * 0.25), 3, 3);
  folder.addRoundedRect(QRectF(area.left(), area.top() + area.height() * 0.15, area.width(), area.height() * 0.85), 4,
                        4);
  painter.setPen(QPen(QColor(160, 120, 20), 1.5));
  painter.setBrush(QColor(240, 200, 80));
  // Merges tab and body into one outline. Unmerged, their overlap would show inner lines and,
  // under the odd-even fill rule, stay unfilled.
  painter.drawPath(folder.simplified());

  // The glass circles over the folder.
  const double angle = 2 * std::numbers::pi * Frame() / kFramesPerRound;
  // At 96 by 64 pixels the area is 88 by 52 around (48, 34), so frame 0 puts the glass at (70,
  // 34). As y grows downwards, it moves clockwise.
  const QPointF centre(area.center().x() + std::cos(angle) * area.width() * 0.25,
                       area.center().y() + std::sin(angle) * area.height() * 0.2);
  const double radius = area.height() * 0.22;
  painter.setPen(QPen(QColor(60, 60, 60), 4, Qt::SolidLine, Qt::RoundCap));
  // 0.7 of the radius along both axes lies on the rim, where the handle starts.
  painter.drawLine(centre + QPointF(radius * 0.7, radius * 0.7), centre + QPointF(radius * 1.6, radius * 1.6));
  painter.setPen(QPen(QColor(60, 60, 60), 2.5));
  painter.setBrush(QColor(200, 230, 255, 170));
  painter.drawEllipse(centre, radius, radius);
}
