#pragma once
// The scrolling picture view of the image and PDF viewers: shows one picture at a scale with
// nearest-neighbour resampling, drawing only the part on screen (a picture at 10000 % is never
// enlarged in memory). A mouse button held on the picture pans it; the wheel asks the owner to
// zoom (image viewer) or scrolls (PDF viewer).
#include <QImage>
#include <QPoint>
#include <QScrollArea>

class TZoomImageCanvas;

class TZoomImageView : public QScrollArea {
  Q_OBJECT

 public:
  explicit TZoomImageView(QWidget* parent = nullptr);

  void SetImage(const QImage& image);
  const QImage& Image() const { return image_; }
  double Scale() const { return scale_; }
  void SetScale(double scale);
  // The part of the view the picture can fill: the viewport without scroll bars.
  QSize VisibleArea() const;

  // The pointer pans while a button is held.
  bool Dragging() const { return dragging_; }

  // When set, the wheel emits WheelZoom instead of scrolling.
  void SetWheelZooms(bool zooms) { wheelZooms_ = zooms; }

 signals:
  void WheelZoom(bool in);
  void Resized();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  TZoomImageCanvas* canvas_;
  QImage image_;
  double scale_ = 1.0;
  bool dragging_ = false;
  bool wheelZooms_ = false;
  QPoint last_;
};
