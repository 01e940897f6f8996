#pragma once
// A small animation of a magnifying glass searching over a folder, painted on a timer while
// the widget is visible; it stands where the system's find-folder animation would play.
#include "ui/widgets/frame_animation.h"

class TSearchAnimation : public TFrameAnimation {
  Q_OBJECT

 public:
  explicit TSearchAnimation(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {96, 64}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
};
