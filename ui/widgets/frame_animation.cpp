/*
 * Counts frames on a timer that runs from show to hide, requesting a repaint after each step.
 */
#include "ui/widgets/frame_animation.h"

#include <QTimerEvent>

TFrameAnimation::TFrameAnimation(int frameCount, int frameMilliseconds, QWidget* parent)
    : QWidget(parent), frameCount_(frameCount), frameMilliseconds_(frameMilliseconds) {}

void TFrameAnimation::timerEvent(QTimerEvent* event) {
  if (event->timerId() != timer_.timerId()) {
    QWidget::timerEvent(event);
    return;
  }
  // Wraps round: with 4 frames, 3 is followed by 0. The frame count must not be zero.
  frame_ = (frame_ + 1) % frameCount_;
  update();
}

void TFrameAnimation::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  frame_ = 0;
  timer_.start(frameMilliseconds_, this);
}

void TFrameAnimation::hideEvent(QHideEvent* event) {
  timer_.stop();
  QWidget::hideEvent(event);
}
