#pragma once
// The animation of the progress window: a sheet of paper flying from one folder to another,
// drawn frame by frame on a timer. It plays while it is shown and stops when it is hidden.
#include <QBasicTimer>
#include <QWidget>

class TCopyAnimation : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kFrameCount = 24;

  explicit TCopyAnimation(QWidget* parent = nullptr);

  bool IsPlaying() const { return timer_.isActive(); }
  int Frame() const { return frame_; }

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QBasicTimer timer_;
  int frame_ = 0;
};
