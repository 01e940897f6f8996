#pragma once
// A widget that plays a drawn animation frame by frame on a timer: from its first frame each time
// it is shown, stopping when it is hidden. A subclass paints Frame() in its paintEvent.
#include <QBasicTimer>
#include <QWidget>

class TFrameAnimation : public QWidget {
 public:
  TFrameAnimation(int frameCount, int frameMilliseconds, QWidget* parent = nullptr);

  bool IsPlaying() const { return timer_.isActive(); }
  int Frame() const { return frame_; }
  int FrameCount() const { return frameCount_; }

 protected:
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QBasicTimer timer_;
  int frameCount_;
  int frameMilliseconds_;
  int frame_ = 0;
};
