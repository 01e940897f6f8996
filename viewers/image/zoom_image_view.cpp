/*
 * Shows a scaled picture in a scroll area. The view holds image and scale, and SetScale sizes the
 * canvas, whose paint code reads both back. Mouse events of canvas and viewport pass through
 * eventFilter to pan; the wheel zooms or scrolls.
 */
#include "viewers/image/zoom_image_view.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <cmath>

class TZoomImageCanvas : public QWidget {
 public:
  explicit TZoomImageCanvas(TZoomImageView* view) : QWidget(view), view_(view) {
    setCursor(Qt::OpenHandCursor);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
  }

 protected:
  // At scale 2, an exposed area at (100, 40) of 60 by 20 comes from (50, 20), 30 by 10, in the
  // picture. The division relies on SetScale refusing zero.
  void paintEvent(QPaintEvent* event) override {
    const QImage& image = view_->Image();
    if (image.isNull()) return;
    const double scale = view_->Scale();
    // Only the exposed part is drawn, from the matching part of the picture.
    const QRectF target = event->rect();
    const QRectF source(target.x() / scale, target.y() / scale, target.width() / scale, target.height() / scale);
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image, source);
  }

 private:
  TZoomImageView* view_;
};

TZoomImageView::TZoomImageView(QWidget* parent) : QScrollArea(parent), canvas_(new TZoomImageCanvas(this)) {
  setObjectName(QStringLiteral("Viewer"));
  setAlignment(Qt::AlignCenter);
  setWidget(canvas_);
  setWidgetResizable(false);
  canvas_->installEventFilter(this);
  viewport()->installEventFilter(this);
}

void TZoomImageView::SetImage(const QImage& image) {
  image_ = image;
  SetScale(scale_);
}

void TZoomImageView::SetScale(double scale) {
  // Written as a negation so that NaN is refused too.
  if (!(scale > 0)) return;
  scale_ = scale;
  // At least one pixel stays: a width of 3 at 10 % rounds to 0 and becomes 1.
  const QSize size(qMax(1, static_cast<int>(std::lround(image_.width() * scale))),
                   qMax(1, static_cast<int>(std::lround(image_.height() * scale))));
  canvas_->resize(image_.isNull() ? QSize(0, 0) : size);
  // A new picture of the same size causes no resize, so the repaint is requested explicitly.
  canvas_->update();
}

// Independent of visible scroll bars, so a fit does not change when they come or go.
QSize TZoomImageView::VisibleArea() const { return maximumViewportSize(); }

bool TZoomImageView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == canvas_ || watched == viewport()) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        dragging_ = true;
        // Global positions are used because the canvas itself moves under the pointer while
        // panning.
        last_ = mouse->globalPosition().toPoint();
        canvas_->setCursor(Qt::ClosedHandCursor);
        return true;
      }
      case QEvent::MouseMove: {
        if (!dragging_) break;
        const QPoint now = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // The picture follows the pointer.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + last_.x() - now.x());
        verticalScrollBar()->setValue(verticalScrollBar()->value() + last_.y() - now.y());
        last_ = now;
        return true;
      }
      case QEvent::MouseButtonRelease:
        dragging_ = false;
        canvas_->setCursor(Qt::OpenHandCursor);
        return true;
      default:
        break;
    }
  }
  // The base class must see the remaining events, as it follows the canvas size this way to update
  // the scroll bars.
  return QScrollArea::eventFilter(watched, event);
}

void TZoomImageView::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  emit Resized();
}

void TZoomImageView::wheelEvent(QWheelEvent* event) {
  if (wheelZooms_) {
    const int delta = event->angleDelta().y();
    if (delta != 0) emit WheelZoom(delta > 0);
    event->accept();
    return;
  }
  // Line steps, the system's number per notch: down for a forward turn, sideways with Shift.
  const int notches = event->angleDelta().y() / 120;
  QScrollBar* bar = (event->modifiers() & Qt::ShiftModifier) ? horizontalScrollBar() : verticalScrollBar();
  bar->setValue(bar->value() - notches * QApplication::wheelScrollLines() * bar->singleStep());
  event->accept();
}
