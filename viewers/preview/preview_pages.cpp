/*
 * Shows an in-memory PDF as a scrollable grid of pages. SetPages loads the bytes, and the setters
 * store their value, with numbers raised to at least 1; each then calls Relayout, which derives
 * the page size from the mode and resizes the sheet. The sheet renders pages as it paints them and
 * keeps no images. Every page is shown at the size worked out from the first one.
 */
#include "viewers/preview/preview_pages.h"

#include <QPainter>
#include <QPdfDocument>
#include <QScrollBar>
#include <algorithm>

namespace {

constexpr int kGap = 10;
constexpr double kScreenPixelsPerPoint = 96.0 / 72.0;

}  // namespace

// The widget inside the scroll area that paints the pages.
class TPreviewPages::Sheet : public QWidget {
 public:
  explicit Sheet(TPreviewPages& pages) : pages_(pages) { setAutoFillBackground(true); }

  void Layout(QSize pageSize, int columns) {
    pageSize_ = pageSize;
    columns_ = std::max(1, columns);
    const int count = pages_.PageCount();
    // Rounds up: 5 pages in 2 columns need 3 rows.
    const int rows = count == 0 ? 0 : (count + columns_ - 1) / columns_;
    resize(kGap + columns_ * (pageSize_.width() + kGap), kGap + rows * (pageSize_.height() + kGap));
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.fillRect(rect(), palette().dark());
    QPdfDocument* document = pages_.document_.get();
    if (!document || pageSize_.isEmpty()) return;
    for (int page = 0; page < pages_.PageCount(); ++page) {
      const QRect box(kGap + (page % columns_) * (pageSize_.width() + kGap),
                      kGap + (page / columns_) * (pageSize_.height() + kGap), pageSize_.width(), pageSize_.height());
      // Rendering is the costly step, so pages scrolled out of view are skipped.
      if (!box.intersects(visibleRegion().boundingRect())) continue;
      painter.fillRect(box, Qt::white);
      painter.drawImage(box, document->render(page, box.size()));
      painter.setPen(Qt::black);
      // A one-pixel pen draws the right and bottom edges just outside the rectangle, so it is
      // reduced by one to stay within the page.
      painter.drawRect(box.adjusted(0, 0, -1, -1));
    }
  }

 private:
  TPreviewPages& pages_;
  QSize pageSize_;
  int columns_ = 1;
};

TPreviewPages::TPreviewPages(QWidget* parent)
    : QScrollArea(parent), document_(std::make_unique<QPdfDocument>()), sheet_(new Sheet(*this)) {
  setWidget(sheet_);
  setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  setBackgroundRole(QPalette::Dark);
}

TPreviewPages::~TPreviewPages() = default;

void TPreviewPages::SetPages(const QByteArray& pdf) {
  // The document reads from the buffer and is closed before it; the buffer is closed too, because
  // setData has no effect on an open one.
  document_->close();
  buffer_.close();
  pdf_ = pdf;
  buffer_.setData(pdf_);
  buffer_.open(QIODevice::ReadOnly);
  document_->load(&buffer_);
  Relayout();
}

int TPreviewPages::PageCount() const {
  // A failed load counts as no pages, which leaves the sheet empty.
  return document_->status() == QPdfDocument::Status::Ready ? document_->pageCount() : 0;
}

void TPreviewPages::SetScaleMode(TPreviewScaleMode mode) {
  mode_ = mode;
  Relayout();
}

void TPreviewPages::SetScale(int percent) {
  scale_ = std::max(1, percent);
  Relayout();
}

void TPreviewPages::SetRows(int rows) {
  rows_ = std::max(1, rows);
  Relayout();
}

void TPreviewPages::SetCols(int cols) {
  cols_ = std::max(1, cols);
  Relayout();
}

QSize TPreviewPages::ShownPageSize() const {
  // The A4 size stands in while there are no pages and keeps the divisions below away from zero.
  const QSizeF points = PageCount() > 0 ? document_->pagePointSize(0) : QSizeF(595, 842);
  const QSizeF natural = points * kScreenPixelsPerPoint;
  const QSize room = viewport()->size();
  switch (mode_) {
    case TPreviewScaleMode::smScale:
      // At 34 %, 595 by 842 points become 270 by 382 pixels.
      return (natural * scale_ / 100.0).toSize().expandedTo(QSize(1, 1));
    case TPreviewScaleMode::smPageWidth: {
      const double factor = std::max(1, room.width() - 2 * kGap) / natural.width();
      return (natural * factor).toSize().expandedTo(QSize(1, 1));
    }
    case TPreviewScaleMode::smColsRows: {
      // There is one gap more than there are columns: a width of 800 with 2 columns leaves 385 for
      // each page. The smaller factor below makes the whole grid fit.
      const double width = double(std::max(1, room.width() - kGap * (cols_ + 1))) / cols_;
      const double height = double(std::max(1, room.height() - kGap * (rows_ + 1))) / rows_;
      const double factor = std::min(width / natural.width(), height / natural.height());
      return (natural * factor).toSize().expandedTo(QSize(1, 1));
    }
  }
  return natural.toSize();
}

void TPreviewPages::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  // A fixed percentage does not depend on the window's size; the other two modes do.
  if (mode_ != TPreviewScaleMode::smScale) Relayout();
}

void TPreviewPages::Relayout() {
  // The chosen column count is kept in cols_ for when another mode returns.
  const int columns = mode_ == TPreviewScaleMode::smPageWidth ? 1 : cols_;
  sheet_->Layout(ShownPageSize(), columns);
}
