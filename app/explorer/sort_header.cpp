/*
 * Draws a column header with its own arrow on the sorted column. ShowSortArrow only stores the
 * column and direction and schedules a repaint; paintSection later lets the base draw the section
 * and puts the lines from ArrowLines on top.
 */
#include "app/explorer/sort_header.h"

#include <QPainter>

TSortHeader::TSortHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setSectionsClickable(true);
  setSortIndicatorShown(false);  // the arrow is ours
  setHighlightSections(false);
}

void TSortHeader::ShowSortArrow(int column, bool ascending) {
  sortColumn_ = column;
  ascending_ = ascending;
  viewport()->update();
}

std::array<TSortHeader::ArrowLine, 5> TSortHeader::ArrowLines(const QRect& section, bool ascending) {
  const int x0 = section.x() + section.width() - 11;
  const int x1 = x0 + 7;
  const int middle = section.height() / 2;
  const int start = ascending ? middle + 1 : middle - 3;
  const int step = ascending ? -1 : 1;
  std::array<ArrowLine, 5> lines{};
  // In a section 100 wide and 20 high at (0, 0), ascending, y runs from 11 up to 7 and the widths
  // are 7, 5, 3 and 1; the last line goes from 93 to 92, and paintSection skips it as empty.
  for (int k = 0; k < 5; ++k) lines[static_cast<size_t>(k)] = {section.y() + start + k * step, x0 + k, x1 - k};
  return lines;
}

void TSortHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  // The base leaves the painter clipped to nothing; the arrow is drawn on a state of our own.
  painter->save();
  QHeaderView::paintSection(painter, rect, logicalIndex);
  painter->restore();
  if (logicalIndex != sortColumn_ || sortColumn_ < 0) return;
  painter->save();
  painter->setClipRect(rect);
  painter->setPen(palette().color(QPalette::Dark));
  for (const ArrowLine& line : ArrowLines(rect, ascending_)) {
    // drawLine includes its end point, hence the 1 taken off the excluded right edge.
    if (line.right > line.left) painter->drawLine(line.left, line.y, line.right - 1, line.y);
  }
  painter->restore();
}
