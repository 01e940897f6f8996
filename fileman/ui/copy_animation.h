#pragma once
// The animation of the progress window: a sheet of paper flying from one folder to another,
// drawn frame by frame on a timer. It plays while it is shown and stops when it is hidden.
#include "ui/widgets/frame_animation.h"

class TCopyAnimation : public TFrameAnimation {
  Q_OBJECT

 public:
  static constexpr int kFrameCount = 24;

  explicit TCopyAnimation(QWidget* parent = nullptr);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};
