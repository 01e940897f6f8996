/*
 * Shows the monitored files as rows of a three-column list and ends the editing of the selected
 * one. FillFileView rebuilds the whole list from Items in the same order, so a row number is also
 * an index into Items, and the code here that changes Items or a state refills the list
 * afterwards. Both buttons fetch their item through SelectedItem, ask through Confirm, and close
 * the window at the end if HasEditingItems finds nothing left.
 */
#include "fileman/ui/file_monitor.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "fileman/fileman.h"
#include "fileman/recent_documents.h"
#include "fileman/ui/column_fitter.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"

namespace {

constexpr int kIconSize = 32;

// Returns the message id, not the shown text. FillFileView translates it at each refill, so a
// change of language reaches the rows.
const char* StateText(TMonitoredState state) {
  switch (state) {
    case TMonitoredState::Editing:
      return N_("Editing");
    case TMonitoredState::Finished:
      return N_("Finished");
    case TMonitoredState::Cancelled:
      return N_("Cancelled");
    case TMonitoredState::NotCleanedUp:
      return N_("Not cleaned up");
  }
  return "";
}

// NotCleanedUp does not count as ended, because its copy is still on the disk. Such an item
// therefore keeps HasEditingItems true, is not dimmed, and can still be cleaned up through
// btCancelClick.
bool IsEnded(TMonitoredState state) {
  return state == TMonitoredState::Finished || state == TMonitoredState::Cancelled;
}

}  // namespace

TfmFileMon::TfmFileMon(QWidget* owner)
    : TGTForm(owner),
      FileView(new QTreeWidget(this)),
      Progress(new QProgressBar(this)),
      btFinish(new QPushButton(N_("Save changes"), this)),
      btCancel(new QPushButton(N_("Cancel editing"), this)),
      columns_(new TColumnFitter(FileView, 0)) {
  setObjectName(QStringLiteral("fmFileMon"));
  setWindowTitle(N_("File Monitor"));
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  FileView->setObjectName(QStringLiteral("FileView"));
  IgnoreTranslation(FileView);  // names and paths; the window fills in its own texts
  FileView->setColumnCount(3);
  FileView->setRootIsDecorated(false);
  FileView->setUniformRowHeights(true);
  FileView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  FileView->setSelectionBehavior(QAbstractItemView::SelectRows);
  FileView->setSelectionMode(QAbstractItemView::SingleSelection);
  FileView->setIconSize(QSize(kIconSize, kIconSize));
  Progress->setObjectName(QStringLiteral("Progress"));
  Progress->setRange(0, 100);
  Progress->setTextVisible(false);
  Progress->hide();
  btFinish->setObjectName(QStringLiteral("btFinish"));
  btCancel->setObjectName(QStringLiteral("btCancel"));

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Progress, 1);
  buttons->addStretch();
  buttons->addWidget(btFinish);
  buttons->addWidget(btCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(FileView);
  layout->addLayout(buttons);
  resize(520, 300);

  ConnectHandler(btFinish, &QPushButton::clicked, this, &TfmFileMon::btFinishClick);
  ConnectHandler(btCancel, &QPushButton::clicked, this, &TfmFileMon::btCancelClick);
  SetHelpContext(kFileMonitorHelpContext);
  // Items is empty and FileMan still null at this point, so this call only sets the headers and
  // fits the columns.
  FillFileView();
  TranslateComponent();
}

TfmFileMon::~TfmFileMon() = default;

bool TfmFileMon::HasEditingItems() const {
  for (const TMonitoredItem& item : Items) {
    if (!IsEnded(item.State)) return true;
  }
  return false;
}

// Tests against Editing and not with IsEnded, so NotCleanedUp items are covered too. The recent
// entry of a file still being edited is left alone.
void TfmFileMon::RemoveClosedShortcuts() {
  for (const TMonitoredItem& item : Items) {
    if (item.State != TMonitoredState::Editing) RemoveRecentShortcuts(item.TemporaryPath);
  }
}

void TfmFileMon::ClearItems() {
  Items.clear();
  FillFileView();
}

// The base class does not reach FileView, which is excluded by IgnoreTranslation, so its headers
// and state texts are built anew here.
void TfmFileMon::Retranslate() {
  TGTForm::Retranslate();
  FillFileView();
}

// Putting an item in front moves every other one down a row: what was row 2 is now row 3. The
// selection that FillFileView restores by number would then be on the wrong item, so row 0 is
// selected afterwards.
void TfmFileMon::AddItem(const TMonitoredItem& item) {
  Items.push_front(item);
  FillFileView();
  FileView->setCurrentItem(FileView->topLevelItem(0));
}

void TfmFileMon::FillFileView() {
  FileView->setHeaderLabels(
      {Translation::Translate("Name"), Translation::Translate("Temporary Location"), Translation::Translate("Status")});
  // Has to be read before clear(), which drops the current index. It is -1 when there is none, and
  // the bounds check at the end then restores nothing.
  const int selected = FileView->currentIndex().row();
  FileView->clear();
  static const QList<QPixmap> noIcons;
  // FileMan is null until the first opening; the empty list gives the reference something to bind
  // to, and the rows then have no icon.
  const QList<QPixmap>& icons = FileMan ? FileMan->IconCache.LargeImages() : noIcons;
  const QColor dimmed = palette().color(QPalette::Disabled, QPalette::Text);
  for (const TMonitoredItem& item : Items) {
    auto* row =
        new QTreeWidgetItem(FileView, {item.Name, item.TemporaryPath, Translation::Translate(StateText(item.State))});
    row->setToolTip(1, item.TemporaryPath);
    if (item.IconIndex >= 0 && item.IconIndex < icons.size()) {
      const QIcon icon(icons[item.IconIndex]);
      // The greyed picture is set as the normal icon instead of disabling the row, so an ended
      // item looks dimmed but can still be selected.
      row->setIcon(0, IsEnded(item.State) ? QIcon(icon.pixmap(kIconSize, QIcon::Disabled)) : icon);
    }
    if (IsEnded(item.State)) {
      for (int column = 0; column < FileView->columnCount(); ++column) row->setForeground(column, dimmed);
    }
  }
  if (selected >= 0 && selected < FileView->topLevelItemCount())
    FileView->setCurrentItem(FileView->topLevelItem(selected));
  columns_->Fit();
}

// The pointer leads into Items, so it must not be used after ClearItems. It is null when no row is
// selected, and callers have to return then, as the window may just have been closed.
TMonitoredItem* TfmFileMon::SelectedItem() {
  const QList<QTreeWidgetItem*> selected = FileView->selectedItems();
  if (!selected.isEmpty()) return &Items[static_cast<size_t>(FileView->indexOfTopLevelItem(selected.first()))];
  if (HasEditingItems()) {
    WideMessageDlg(Translation::Translate("Please select a File!"), DialogType::Information, DialogButton::OK, 0);
  } else {
    close();
  }
  return nullptr;
}

// Fills the single placeholder with the file name of the clear copy, not the name in the safe, so
// it is the name the outside program shows. An answer other than Yes counts as No.
bool TfmFileMon::Confirm(const char* question, const TMonitoredItem& item) {
  const QString text = FillPlaceholders(Translation::Translate(question), {QFileInfo(item.TemporaryPath).fileName()});
  return WideMessageDlg(text, DialogType::Confirmation, DialogButton::Yes | DialogButton::No, 0) == DialogButton::Yes;
}

void TfmFileMon::CloseWhenNothingIsEdited() {
  if (!HasEditingItems()) close();
}

void TfmFileMon::btCancelClick() {
  TMonitoredItem* item = SelectedItem();
  if (!item || IsEnded(item->State)) return;
  if (Confirm(N_("Do you want to Cancel Editing of %s?\n(Please close the external application used to edit the "
                 "File before you continue.)"),
              *item)) {
    // Only an item still being edited becomes Cancelled. One that was saved but could not be
    // cleaned up keeps its EndState Finished, so a successful retry with this button ends as
    // Finished.
    if (item->State == TMonitoredState::Editing) item->EndState = TMonitoredState::Cancelled;
    CleanUp(*item);
    FillFileView();
  }
  CloseWhenNothingIsEdited();
}
