/*
 * Sets the widths itself in Fit, which runs on a direct call and, through an event filter, on each
 * resize of the viewport. The stretching column comes last, since it gets what the others leave.
 */
#include "fileman/ui/column_fitter.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>
#include <algorithm>

TColumnFitter::TColumnFitter(QTreeView* view, int stretchingColumn)
    : QObject(view), view_(view), viewport_(view->viewport()), stretchingColumn_(stretchingColumn) {
  QHeaderView* header = view->header();
  header->setStretchLastSection(false);
  // In the Stretch and ResizeToContents modes the header sets the widths itself and resizeSection
  // would have no effect.
  header->setSectionResizeMode(QHeaderView::Interactive);
  viewport_->installEventFilter(this);
}

void TColumnFitter::Fit() {
  QHeaderView* header = view_->header();
  const int columns = header->count();
  const QAbstractItemView* view = view_;  // where the cells' size hint is public
  const auto needed = [&](int column) {
    const int least = static_cast<size_t>(column) < minimumWidths_.size() ? minimumWidths_[column] : 0;
    return std::max({view->sizeHintForColumn(column), header->sectionSizeHint(column), least});
  };
  int others = 0;
  for (int column = 0; column < columns; ++column) {
    if (column == stretchingColumn_ || header->isSectionHidden(column)) continue;
    header->resizeSection(column, needed(column));
    // Read back rather than taken from needed, as the header may hold a section to its own limits.
    others += header->sectionSize(column);
  }
  if (stretchingColumn_ < columns) {
    // With 320 taken by the others and 150 needed, a viewport of 500 gives 180; one of 400 leaves
    // 80, so the column stays at 150.
    header->resizeSection(stretchingColumn_, std::max(needed(stretchingColumn_), view_->viewport()->width() - others));
  }
}

bool TColumnFitter::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && watched == viewport_) Fit();
  return QObject::eventFilter(watched, event);
}
