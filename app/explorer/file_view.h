#pragma once
// FileView: the one list of the explorer, shown in four styles over one model and one selection:
// Details (a table with the sortable header) and Icons, List and Tiles (an icon list). Rows are
// renamed in place only when asked (F2), and a rename ends without a change when the editor
// loses the focus. Enter without Alt and a double click ask to open the current row.
#include <QStackedWidget>
#include <vector>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QTreeView;
class TFileListModel;
class TColumnFitter;
class TRenameDelegate;
class TSortHeader;

enum class TViewStyle { Icons, List, Tiles, Details };

class TFileView : public QStackedWidget {
  Q_OBJECT

 public:
  explicit TFileView(TFileListModel* model, QWidget* parent = nullptr);

  void SetViewStyle(TViewStyle style);
  TViewStyle ViewStyle() const { return style_; }
  // The view of the current style.
  QAbstractItemView* CurrentView() const;

  // Whether the keyboard focus is in the list (its rename editor included).
  bool HasListFocus() const;
  // Selected rows in index order.
  std::vector<int> SelectedRows() const;
  void SelectAll();
  void InvertSelection();

  // Starts renaming the row in place.
  void StartRename(int row);
  bool IsRenaming() const;
  // Ends a rename in progress without a change.
  void CancelRename();

  QTreeView* Details;
  QListView* Icons;
  TSortHeader* Header;
  QItemSelectionModel* Selection;

 signals:
  void OpenRequested();
  void SelectionChanged();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TFileListModel* model_;
  // One per view: a delegate reports its editors to every view it serves.
  TRenameDelegate* detailsDelegate_;
  TRenameDelegate* iconsDelegate_;
  TColumnFitter* columns_;
  TViewStyle style_ = TViewStyle::Details;
};
