/*
 * Shows the audit log in a sortable list and lets the user view one record, export them all or
 * clear the log. The caller sets FileMan before the window is shown; the first show event then
 * runs FormShow, which reads the log, offers a repair if it is damaged and fills Model. From then
 * on the list, the details window and the export work from the records in Model, in the order of
 * the last sort, without reading the file again. Menus, shortcuts and the list itself share the
 * same actions and handlers.
 */
#include "admin/audit_log_viewer.h"

#include <QAction>
#include <QFileDialog>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include "admin/audit_log_csv.h"
#include "admin/audit_log_model.h"
#include "admin/audit_log_reading.h"
#include "admin/audit_log_texts.h"
#include "fileman/fileman.h"
#include "fileman/ui/column_fitter.h"
#include "ui/core/placeholders.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

// Starting widths in column order, used until fitter_ fits the columns to the records.
constexpr int kColumnWidths[kAuditColumnCount] = {100, 100, 100, 150, 150, 100};

// Caption and hint are set as message ids; the constructor calls TranslateComponent once the
// actions exist. The hint serves as both status text and tool tip.
QAction* NewAction(const char* caption, const char* hint, QObject* owner) {
  auto* action = new QAction(QString::fromUtf8(caption), owner);
  action->setStatusTip(QString::fromUtf8(hint));
  action->setToolTip(QString::fromUtf8(hint));
  return action;
}

// Asks for the file to export to. An empty result means that the user cancelled, and
// acExportExecute then does nothing. A name typed without an ending gets one: "log" becomes
// "log.csv".
QString DefaultExportFile(QWidget* parent) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.setNameFilter(QStringLiteral("CSV (comma delimeted) (*.csv)"));
  dialog.setFilter(dialog.filter() | QDir::Hidden);
  dialog.setOption(QFileDialog::ReadOnly, false);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().constFirst();
}

}  // namespace

// Sets up the window without touching the log: FileMan is not yet known here, so reading waits for
// the first show event.
TfmAuditLog::TfmAuditLog(QWidget* owner)
    : TGTForm(owner),
      ChooseExportFile(DefaultExportFile),
      LogView(new QTreeView(this)),
      Model(new TAuditLogModel(this)),
      Status(new QStatusBar(this)),
      acDetails(NewAction(N_("Details"), N_("View details"), this)),
      acExport(NewAction(N_("Export..."), N_("Export Audit Log"), this)),
      acClearLog(NewAction(N_("Clear Log"), N_("Clear Audit Log"), this)),
      acClose(NewAction(N_("Close"), N_("Close Audit Log"), this)),
      PopupMenu(new QMenu(this)) {
  setObjectName(QStringLiteral("fmAuditLog"));
  setWindowTitle(N_("Audit Log Viewer"));
  setMinimumSize(677, 402);
  setSizeGripEnabled(true);
  setWindowFlag(Qt::WindowMaximizeButtonHint);

  // Qt tells the main Return key from the Enter key of the number pad, so both are listed.
  acDetails->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});
  acExport->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
  acClose->setShortcut(QKeySequence(Qt::ALT | Qt::Key_F4));
  for (QAction* action : {acDetails, acExport, acClearLog, acClose}) {
    action->setShortcutContext(Qt::WindowShortcut);
    // An action answers its shortcut only through a widget it was added to; adding it to the
    // window makes the keys work while the menus are closed.
    addAction(action);
  }

  // The model comes first because the header has no sections until then, and the column widths set
  // below would have no effect.
  LogView->setModel(Model);
  LogView->setRootIsDecorated(false);
  LogView->setItemsExpandable(false);
  LogView->setUniformRowHeights(true);
  LogView->setAllColumnsShowFocus(true);
  LogView->setSelectionBehavior(QAbstractItemView::SelectRows);
  LogView->setSelectionMode(QAbstractItemView::SingleSelection);
  LogView->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Makes the view emit customContextMenuRequested, which is connected below to open PopupMenu.
  LogView->setContextMenuPolicy(Qt::CustomContextMenu);
  LogView->header()->setSectionsClickable(true);
  LogView->header()->setStretchLastSection(true);
  for (int column = 0; column < kAuditColumnCount; ++column) LogView->setColumnWidth(column, kColumnWidths[column]);
  // Columns grow to what they hold; the destination takes the room left.
  fitter_ = new TColumnFitter(LogView, 4);

  PopupMenu->addAction(acDetails);
  PopupMenu->setDefaultAction(acDetails);

  auto* menuBar = new QMenuBar(this);
  QMenu* fileMenu = menuBar->addMenu(N_("&File"));
  fileMenu->addAction(acExport);
  fileMenu->addSeparator();
  fileMenu->addAction(acClearLog);
  fileMenu->addSeparator();
  fileMenu->addAction(acClose);
  QMenu* viewMenu = menuBar->addMenu(N_("&View"));
  viewMenu->addAction(acDetails);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // Set as the layout's menu bar, it stays above the list and takes no row of the layout.
  layout->setMenuBar(menuBar);
  layout->addWidget(LogView, 1);
  layout->addWidget(Status);
  resize(760, 420);

  ConnectHandler(acDetails, &QAction::triggered, this, &TfmAuditLog::acDetailsExecute);
  ConnectHandler(acExport, &QAction::triggered, this, &TfmAuditLog::acExportExecute);
  ConnectHandler(acClearLog, &QAction::triggered, this, &TfmAuditLog::acClearLogExecute);
  ConnectHandler(acClose, &QAction::triggered, this, &QDialog::reject);
  ConnectHandler(LogView->header(), &QHeaderView::sectionClicked, this, &TfmAuditLog::LogViewColumnClick);
  ConnectHandler(LogView, &QTreeView::activated, this, &TfmAuditLog::acDetailsExecute);
  // The position arrives in viewport coordinates, not those of the whole view with its header, so
  // it is mapped from the viewport.
  ConnectHandler(LogView, &QWidget::customContextMenuRequested, this,
                 [this](const QPoint& position) { PopupMenu->popup(LogView->viewport()->mapToGlobal(position)); });
  TranslateComponent();
}

// Follows a change of language. The model's texts change before the columns are fitted, so that
// the widths suit the new titles and names; the count is written again because its text was put
// together in the old language.
void TfmAuditLog::Retranslate() {
  TGTForm::Retranslate();
  Model->Retranslate();
  fitter_->Fit();
  ShowRecordCount();
}

// Loads the log on the first show only. Spontaneous events, such as the window system restoring a
// minimized window, are passed over, and shown_ is set before loading so that a later show does
// not read the log again. If loading fails, the reject is queued, so the window closes after this
// event has been handled and not in the middle of being shown.
void TfmAuditLog::showEvent(QShowEvent* event) {
  TGTForm::showEvent(event);
  if (shown_ || event->spontaneous()) return;
  shown_ = true;
  CentreOnScreen(this);
  // A log that cannot be read (or a level that may not read it) has had its box: the window goes.
  if (!RunHandler([this] { FormShow(); })) QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

// Reads the log and fills the list; errors go up to the RunHandler call in showEvent. The records
// before the damage are shown whatever the user answers, and only Yes changes the file.
void TfmAuditLog::FormShow() {
  TAuditLogRead read = ReadAuditLog(*FileMan);
  if (read.DamagedOffset &&
      WideMessageDlg(Translation::Translate("An error occurred while reading the Audit Log.\nWould you like it to be "
                                            "repaired by removing corrupt records?"),
                     DialogType::Confirmation, DialogButton::Yes | DialogButton::No, 0) == DialogButton::Yes) {
    // Cuts the log at the first damaged record, so what stays in the file matches the records
    // already read.
    RepairAuditLog(*FileMan, *read.DamagedOffset);
  }
  Model->SetRecords(std::move(read.Records));
  // Records arrive in file order; column 0 puts the greatest time first.
  Model->SortByColumn(0);
  fitter_->Fit();
  ShowRecordCount();
  // Selects the first row, so that Details has a record to show straight away. An empty log has no
  // row to select.
  if (Model->rowCount() > 0) LogView->setCurrentIndex(Model->index(0, 0));
  LogView->setFocus();
}

void TfmAuditLog::ShowRecordCount() {
  // The message id begins with the space that parts it from the number: 12 gives "12 records".
  Status->showMessage(QString::number(Model->rowCount()) + Translation::Translate(" records"));
}

// Each column has a single order, so a second click on the same title does not reverse it.
void TfmAuditLog::LogViewColumnClick(int column) {
  Model->SortByColumn(column);
  fitter_->Fit();
}

// Reached from the menus, the shortcut and activating a row. With nothing selected it does
// nothing.
void TfmAuditLog::acDetailsExecute() {
  const QModelIndexList selected = LogView->selectionModel()->selectedRows();
  if (selected.isEmpty()) return;
  // The view shows Model directly, with no sorting proxy between, so a view row is also the index
  // into Records().
  const TLogEntry& entry = Model->Records()[static_cast<size_t>(selected.constFirst().row())];
  const QStringList texts = AuditRowTexts(entry);
  TfmEventDetails details(this);
  details.lbTime->setText(texts[0]);
  details.lbLevel->setText(texts[1]);
  details.lbOperation->setText(texts[2]);
  details.mmDetails->setPlainText(Translation::Translate("Source: ") + texts[3] + u'\n' +
                                  Translation::Translate("Destination: ") + texts[4] + u'\n' +
                                  Translation::Translate("IP: ") + texts[5]);
  // Modal; the window works on copied texts and keeps no tie to the record.
  details.exec();
}

// Writes all records in the order now shown, with titles and names in the current language.
void TfmAuditLog::acExportExecute() {
  const QString path = ChooseExportFile(this);
  if (path.isEmpty()) return;
  QStringList titles;
  for (const char* title : kAuditColumnTitles) titles << Translation::Translate(title);
  std::vector<QStringList> rows;
  rows.reserve(Model->Records().size());
  for (const TLogEntry& entry : Model->Records()) rows.push_back(AuditRowTexts(entry));
  const QString failure = WriteCsvFile(path, AuditLogCsv(titles, rows));
  // WriteCsvFile returns an empty text on success, so any text here is the reason of a failure.
  if (!failure.isEmpty()) {
    // The two %s are filled in order: the path first, then the reason on its own line.
    WideMessageDlg(
        FillPlaceholders(Translation::Translate("The Audit Log could not be exported to %s:\n%s"), {path, failure}),
        DialogType::Information, DialogButton::OK, 0);
    return;
  }
  WideMessageDlg(Translation::Translate(
                     "The Audit Log was successfully exported in CSV format.\nTo properly open this file using "
                     "Microsoft(R) Excel, please use the\nFile -> Open menu choice instead of double clicking on the "
                     "CSV file,\nand select the UTF-8 encoding option."),
                 DialogType::Information, DialogButton::OK, 0);
}

void TfmAuditLog::acClearLogExecute() {
  if (WideMessageDlg(Translation::Translate("Do you really want to permanently clear the Audit Log?"),
                     DialogType::Confirmation, DialogButton::Yes | DialogButton::No, 0,
                     DialogButton::No) != DialogButton::Yes) {
    return;
  }
  // Comes before the list is emptied: if the level check or the clearing raises an error, the
  // records stay on show.
  ClearAuditLog(*FileMan);
  Model->SetRecords({});
  ShowRecordCount();
}

// Builds an empty window for one record; acDetailsExecute fills in the labels and the text box
// before running it.
TfmEventDetails::TfmEventDetails(QWidget* owner)
    : TGTForm(owner),
      lbTime(new QLabel(this)),
      lbLevel(new QLabel(this)),
      lbOperation(new QLabel(this)),
      mmDetails(new QPlainTextEdit(this)) {
  setObjectName(QStringLiteral("fmEventDetails"));
  setWindowTitle(N_("Log Details"));
  setMinimumSize(331, 370);
  setWindowFlag(Qt::WindowMinimizeButtonHint);
  mmDetails->setReadOnly(true);
  // These hold record data, not message ids, so they are marked before TranslateComponent runs.
  // The list type is spelled out because the widgets are of different classes and a plain braced
  // list would not compile.
  for (QWidget* value : std::initializer_list<QWidget*>{lbTime, lbLevel, lbOperation, mmDetails}) {
    IgnoreTranslation(value);
  }
  auto* tabs = new QTabWidget(this);
  auto* page = new QWidget(tabs);
  auto* grid = new QGridLayout(page);
  const auto addRow = [&](int row, const char* caption, QLabel* value) {
    grid->addWidget(new QLabel(QString::fromUtf8(caption), page), row, 0);
    // The label was created as a child of the window; it moves to the tab page, whose grid places
    // it.
    value->setParent(page);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    grid->addWidget(value, row, 1);
  };
  addRow(0, N_("Timestamp:"), lbTime);
  addRow(1, N_("Level:"), lbLevel);
  addRow(2, N_("Operation:"), lbOperation);
  auto* detailsLabel = new QLabel(N_("Details:"), page);
  detailsLabel->setBuddy(mmDetails);
  grid->addWidget(detailsLabel, 3, 0, 1, 2);
  mmDetails->setParent(page);
  // Row 4, across both columns. With the stretch set below, this row takes the spare height when
  // the window grows.
  grid->addWidget(mmDetails, 4, 0, 1, 2);
  grid->setColumnStretch(1, 1);
  grid->setRowStretch(4, 1);
  tabs->addTab(page, N_("Event"));

  auto* close = new QPushButton(N_("Close"), this);
  close->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(tabs, 1);
  layout->addLayout(buttons);
  resize(380, 400);
  ConnectHandler(close, &QPushButton::clicked, this, &QDialog::accept);
  // Called last, when the captions, the tab and the button all exist.
  TranslateComponent();
  close->setFocus();
}
