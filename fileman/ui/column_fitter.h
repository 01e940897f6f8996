#pragma once
// Sizes the columns of a list to what they hold: every column as wide as its widest cell and
// its caption, one column stretching over the rest of the list's width but never narrower than
// its own cells. A list too narrow for them scrolls sideways instead of cutting texts. It fits
// again whenever the list changes its size; after filling the list, call Fit.
#include <QObject>
#include <vector>

class QTreeView;
class QWidget;

class TColumnFitter : public QObject {
  Q_OBJECT

 public:
  TColumnFitter(QTreeView* view, int stretchingColumn);

  void Fit();
  // Widths no column gets narrower than, by column; none at the start.
  void SetMinimumWidths(std::vector<int> widths) { minimumWidths_ = std::move(widths); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QTreeView* view_;
  // Kept apart from the view: its events still arrive while the view is being destroyed, when
  // the view can no longer be asked for it.
  QWidget* viewport_;
  int stretchingColumn_;
  std::vector<int> minimumWidths_;
};
