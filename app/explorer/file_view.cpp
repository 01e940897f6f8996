/*
 * Keeps a table and an icon list stacked over one model, and shows one of them at a time according
 * to style_. Both views use the selection model of Details, so a change of style keeps the
 * selected and current rows. StartRename opens an editor through the top view, whose delegate
 * remembers it; changing the style or losing the focus closes that editor without writing to the
 * model. Requests to open a row and changes of the selection leave as signals without arguments,
 * so a receiver reads the row from Selection.
 */
#include "app/explorer/file_view.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <algorithm>

#include "app/explorer/file_list_model.h"
#include "app/explorer/sort_header.h"
#include "fileman/ui/column_fitter.h"

// Edits names; an editor that loses the focus closes without writing its text.
class TRenameDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Remembers the editor so that IsEditing, Cancel and the event filter can recognize it. The
  // method is const in Qt, hence the mutable member; the QPointer turns null by itself if the
  // editor is deleted elsewhere.
  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    editor_ = editor;
    return editor;
  }

  // An editor that is already hidden but still awaits its deletion counts as closed.
  bool IsEditing() const { return !editor_.isNull() && editor_->isVisible(); }

  void destroyEditor(QWidget* editor, const QModelIndex& index) const override {
    if (editor == editor_.data()) editor_.clear();
    QStyledItemDelegate::destroyEditor(editor, index);
  }

  // Emits closeEditor without a commitData before it, so the typed text never reaches setData. The
  // pointer is cleared first: a focus-out that arrives while the view closes the editor then no
  // longer matches and cannot cancel a second time.
  void Cancel() {
    if (!IsEditing()) return;
    if (QWidget* editor = editor_.data()) {
      editor_.clear();
      emit const_cast<TRenameDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }
  }

 protected:
  // The base class would commit the text on a loss of focus, so that event must not reach it.
  // Returning false still lets the editor handle its own focus-out.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusOut && watched == editor_.data()) {
      Cancel();
      return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
  }

 private:
  mutable QPointer<QWidget> editor_;
};

namespace {

void Prepare(QAbstractItemView* view, QAbstractItemModel* model, QAbstractItemDelegate* delegate) {
  view->setModel(model);
  // A view does not take ownership of its delegate; the delegates live as children of the
  // TFileView.
  view->setItemDelegate(delegate);
  view->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view->setSelectionBehavior(QAbstractItemView::SelectRows);
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);  // F2 only
  view->setDragEnabled(true);
  view->setAcceptDrops(true);
  view->setDragDropMode(QAbstractItemView::DragDrop);
  view->setDefaultDropAction(Qt::CopyAction);
  view->setDropIndicatorShown(false);
  view->setMouseTracking(true);
}

}  // namespace

// Members are initialized in the order the class declares them, so Details must stay declared
// before Header, which takes it as its parent.
TFileView::TFileView(TFileListModel* model, QWidget* parent)
    : QStackedWidget(parent),
      Details(new QTreeView(this)),
      Icons(new QListView(this)),
      Header(new TSortHeader(Details)),
      model_(model),
      detailsDelegate_(new TRenameDelegate(this)),
      iconsDelegate_(new TRenameDelegate(this)) {
  setObjectName(QStringLiteral("FileView"));
  setMinimumSize(434, 229);
  Details->setObjectName(QStringLiteral("FileViewDetails"));
  Icons->setObjectName(QStringLiteral("FileViewIcons"));
  Details->setHeader(Header);
  Prepare(Details, model, detailsDelegate_);
  Prepare(Icons, model, iconsDelegate_);
  Details->setRootIsDecorated(false);
  Details->setItemsExpandable(false);
  Details->setUniformRowHeights(true);
  Details->setAllColumnsShowFocus(true);
  Details->setSortingEnabled(false);  // the file manager sorts
  Header->setSectionsClickable(true);
  // The widths the columns start from; a column whose texts need more grows, and Name takes
  // the rest of the list's width.
  columns_ = new TColumnFitter(Details, TFileListModel::colName);
  columns_->SetMinimumWidths({100, 100, 140, 160});
  connect(model, &QAbstractItemModel::modelReset, columns_, &TColumnFitter::Fit);
  Icons->setMovement(QListView::Static);
  Icons->setResizeMode(QListView::Adjust);
  Icons->setUniformItemSizes(false);

  // This must follow both Prepare calls, because setModel gives a view a new selection model and
  // would undo the sharing.
  Selection = Details->selectionModel();
  Icons->setSelectionModel(Selection);
  connect(Selection, &QItemSelectionModel::selectionChanged, this, &TFileView::SelectionChanged);
  // A model reset clears the selection without emitting selectionChanged, so listeners are told
  // here as well.
  connect(model, &QAbstractItemModel::modelReset, this, &TFileView::SelectionChanged);
  for (QAbstractItemView* view : {static_cast<QAbstractItemView*>(Details), static_cast<QAbstractItemView*>(Icons)}) {
    addWidget(view);
    view->installEventFilter(this);
    connect(view, &QAbstractItemView::doubleClicked, this, &TFileView::OpenRequested);
  }
  SetViewStyle(TViewStyle::Details);
}

void TFileView::SetViewStyle(TViewStyle style) {
  // The order matters: closing the editor first returns the focus to the view, and HasListFocus
  // looks at the view of the old style_, so it must run before style_ changes.
  CancelRename();
  const bool hadFocus = HasListFocus();
  style_ = style;
  switch (style) {
    case TViewStyle::Details:
      setCurrentWidget(Details);
      break;
    case TViewStyle::Icons:
    case TViewStyle::List:
      Icons->setViewMode(QListView::ListMode);
      // Icons and List differ only here: Icons fills row after row, List column after column.
      Icons->setFlow(style == TViewStyle::Icons ? QListView::LeftToRight : QListView::TopToBottom);
      Icons->setWrapping(true);
      Icons->setIconSize(QSize(16, 16));
      // An empty size switches off the fixed grid that Tiles may have set.
      Icons->setGridSize(QSize());
      Icons->setSpacing(2);
      setCurrentWidget(Icons);
      break;
    case TViewStyle::Tiles:
      Icons->setViewMode(QListView::IconMode);
      Icons->setMovement(QListView::Static);
      Icons->setFlow(QListView::LeftToRight);
      Icons->setWrapping(true);
      Icons->setIconSize(QSize(32, 32));
      Icons->setGridSize(QSize(112, 72));
      Icons->setWordWrap(true);
      Icons->setSpacing(4);
      setCurrentWidget(Icons);
      break;
  }
  // The focus follows to the new view only if the old one had it, so a change of style made from
  // elsewhere does not pull the focus into the list.
  if (hadFocus) CurrentView()->setFocus();
}

QAbstractItemView* TFileView::CurrentView() const {
  return style_ == TViewStyle::Details ? static_cast<QAbstractItemView*>(Details)
                                       : static_cast<QAbstractItemView*>(Icons);
}

bool TFileView::HasListFocus() const {
  const QWidget* focus = QApplication::focusWidget();
  // The rename editor is a descendant of the view, which is why ancestors are checked too.
  return focus && (focus == CurrentView() || CurrentView()->isAncestorOf(focus));
}

std::vector<int> TFileView::SelectedRows() const {
  std::vector<int> rows;
  // selectedRows gives one index per fully selected row, in no promised order, hence the sort.
  for (const QModelIndex& index : Selection->selectedRows()) rows.push_back(index.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

void TFileView::SelectAll() {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  // The range covers all columns because selectedRows counts only rows selected in full. With 3
  // rows it runs from (0, 0) to (2, 3); with none the last row would be -1, so that case returns
  // early.
  Selection->select(QItemSelection(model_->index(0, 0), model_->index(rows - 1, TFileListModel::kColumnCount - 1)),
                    QItemSelectionModel::Select);
}

void TFileView::InvertSelection() {
  const int rows = model_->rowCount();
  if (rows == 0) return;
  // Toggle flips whole rows: with row 1 of rows 0 to 3 selected, rows 0, 2 and 3 are selected
  // afterwards.
  Selection->select(QItemSelection(model_->index(0, 0), model_->index(rows - 1, TFileListModel::kColumnCount - 1)),
                    QItemSelectionModel::Toggle);
}

// Moves the current index without touching the selection. The explicit edit call works although
// Prepare turned off all edit triggers, provided the model flags the cell as editable.
void TFileView::StartRename(int row) {
  const QModelIndex index = model_->index(row, TFileListModel::colName);
  Selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
  CurrentView()->edit(index);
}

bool TFileView::IsRenaming() const { return detailsDelegate_->IsEditing() || iconsDelegate_->IsEditing(); }

void TFileView::CancelRename() {
  detailsDelegate_->Cancel();
  iconsDelegate_->Cancel();
}

bool TFileView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && (watched == Details || watched == Icons)) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Enter is the one on the keypad. While a rename is open, Enter belongs to the editor and
    // must not open the row; returning true keeps the view from handling the key as well.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::AltModifier) &&
        !IsRenaming()) {
      emit OpenRequested();
      return true;
    }
  }
  return QStackedWidget::eventFilter(watched, event);
}
