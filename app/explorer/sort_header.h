#pragma once
// The header of the detailed list. It draws the sort arrow itself, five lines narrowing from 7
// pixels to 1 at 11 pixels from the sorted column's right edge: pointing up while the column is
// sorted ascending, down otherwise. Clicks are reported by QHeaderView::sectionClicked; the
// owner decides the order and tells the header what to show.
#include <QHeaderView>
#include <array>

class TSortHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit TSortHeader(QWidget* parent = nullptr);

  // Column -1 shows no arrow.
  void ShowSortArrow(int column, bool ascending);
  int SortColumn() const { return sortColumn_; }
  bool SortAscending() const { return ascending_; }

  // The rows of the arrow in a section of the given rectangle: each line from (x0 + k, y) to
  // x1 - k, end excluded. Used for painting, and by whoever checks the painting.
  struct ArrowLine {
    int y;
    int left;
    int right;  // excluded
  };
  static std::array<ArrowLine, 5> ArrowLines(const QRect& section, bool ascending);

 protected:
  void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

 private:
  int sortColumn_ = -1;
  bool ascending_ = true;
};
