#pragma once
// A small animation of a magnifying glass searching over a folder, painted on a timer while
// the widget is visible; it stands where the system's find-folder animation would play.
#include <QTimer>
#include <QWidget>

class TSearchAnimation : public QWidget {
  Q_OBJECT

 public:
  explicit TSearchAnimation(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {96, 64}; }
  int Frame() const { return frame_; }
  bool IsPlaying() const { return timer_.isActive(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer timer_;
  int frame_ = 0;
};
