/*
 * Assembles the file manager's page: one set of actions shared by the menus, the popup menu and
 * the toolbar, a file view over a model, an address row and a status bar. The constructor builds
 * these parts in a fixed order and connects them last. From then on input runs from an action or
 * view signal to a method of TExplorer, while the model hands renames, drops and drag reads to
 * closures set here. The surrounding program is reached through the closures in Host, the mounted
 * safe through fileMan_.
 */
#include "app/explorer/explorer.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "app/explorer/file_list_model.h"
#include "app/explorer/sort_header.h"
#include "engine/path.h"
#include "fileman/fileman.h"
#include "ui/action_list.h"
#include "ui/core/translation.h"
#include "ui/form_translator.h"
#include "ui/icon_theme.h"
#include "ui/run_handler.h"

namespace {

// An icon of the desktop's theme, or Qt's own picture where no theme has one.
QIcon ToolIcon(const char* themeName, QStyle::StandardPixmap fallback) {
  UseFreedesktopIconThemes();
  const QIcon themed = QIcon::fromTheme(QString::fromLatin1(themeName));
  return themed.isNull() ? QApplication::style()->standardIcon(fallback) : themed;
}

}  // namespace

// Members are initialised in the order of their declaration, whatever this list says, so Model
// must stay declared before FileView, which is built on it.
TExplorer::TExplorer(QWidget* parent)
    : QWidget(parent), Model(new TFileListModel(this)), FileView(new TFileView(Model, this)) {
  setObjectName(QStringLiteral("pgFileMan"));
  // The order of these steps matters: MakeAction adds to this list, the menus and the toolbar take
  // the finished actions, and BuildBars hangs the BackHistoryMenu made by BuildMenus on the back
  // button.
  Actions = new TActionList(this);
  BuildActions();
  BuildMenus();
  BuildBars();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(CoolBar);
  // The stretch of 1 gives the file view all the spare height.
  layout->addWidget(FileView, 1);
  layout->addWidget(StatusBar);

  Model->OnRenamed = [this](const QString& oldName, const QString& text) { FileViewEdited(oldName, text); };
  Model->OnFilesDropped = [this](const QStringList& paths) { FilesDropped(paths); };
  Model->ReadDraggedFile = [this](const TVirtualFile& file) { return ReadDraggedFile(file); };
  // Cancel gives no value, while OK on an empty box gives an empty text, so the caller can tell
  // the two apart.
  AskFolderName = [this]() -> std::optional<QString> {
    bool ok = false;
    const QString name =
        QInputDialog::getText(this, Translation::Translate("Enter Folder Name"), Translation::Translate("Folder Name:"),
                              QLineEdit::Normal, QString(), &ok);
    if (!ok) return std::nullopt;
    return name;
  };
  // Here an empty text stands for a cancelled dialog.
  PickExtractFolder = [this] {
    QFileDialog dialog(this);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().first();
  };

  ConnectHandlers();
  Retranslate();
  // The clipboard signal reports later changes only, so what the clipboard holds at the start has
  // to be looked at once by hand.
  ClipboardChanged();
}

// BuildMenus makes these five menus without a parent, so nothing else deletes them; their submenus
// go with them. BackHistoryMenu is missing from the list because it is a child of this widget and
// goes with it.
TExplorer::~TExplorer() {
  // The menus live beside the widget, on whatever menu bar shows them.
  for (QMenu* menu : {miFile, miEdit, miView, miWindow, PopupMenu1}) delete menu;
}

// Makes an action owned by this widget and enters it in Actions. The caption is the untranslated
// source text, which Retranslate handles later. Without a hint the caption serves as the tooltip
// too.
QAction* TExplorer::MakeAction(const char* name, const char* caption, const QKeySequence& shortcut, const char* hint) {
  auto* action = new QAction(QString::fromUtf8(caption), this);
  action->setObjectName(QString::fromLatin1(name));
  action->setShortcut(shortcut);
  // The shortcut works only while the focus is in this widget or one of its children. It needs the
  // addAction call below: the widget holding the action decides where the shortcut is heard, also
  // for actions that stand in no menu.
  action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  action->setStatusTip(QString());
  action->setToolTip(QString::fromUtf8(hint ? hint : caption));
  addAction(action);
  Actions->Add(action);
  return action;
}

// Makes the actions and sets their start state. Nothing is connected yet, so the setChecked calls
// here run no handler.
void TExplorer::BuildActions() {
  acSecureView = MakeAction("acSecureView", N_("Secure View"), Qt::Key_F3, N_("Secure View the selected file"));
  acOpen = MakeAction("acOpen", N_("Open"), Qt::CTRL | Qt::Key_O,
                      N_("Open the selected file using an external application"));
  acExtract = MakeAction("acExtract", N_("Extract"), Qt::CTRL | Qt::Key_E,
                         N_("Extract the selected  files and folders to the specified external folder"));
  acFind = MakeAction("acFind", N_("Find"), Qt::CTRL | Qt::Key_F, N_("Search for files or folders"));
  acNewFolder = MakeAction("acNewFolder", N_("New Folder"), Qt::Key_F7, N_("Create new folder"));
  acDelete =
      MakeAction("acDelete", N_("Delete"), Qt::SHIFT | Qt::Key_Delete, N_("Delete the selected files or folders"));
  acRename = MakeAction("acRename", N_("Rename"), Qt::Key_F2, N_("Rename the selected file or folder"));
  acProperties = MakeAction("acProperties", N_("Properties"), Qt::ALT | Qt::Key_Return,
                            N_("Display the properties of selected file or folder"));
  acExit = MakeAction("acExit", N_("Exit"), Qt::ALT | Qt::Key_F4, N_("Close Kelvane"));
  acCopy = MakeAction("acCopy", N_("Copy"), Qt::CTRL | Qt::Key_C, nullptr);
  acCut = MakeAction("acCut", N_("Cut"), Qt::CTRL | Qt::Key_X, nullptr);
  acPaste = MakeAction("acPaste", N_("Paste"), Qt::CTRL | Qt::Key_V, nullptr);
  acSelectAll = MakeAction("acSelectAll", N_("Select All"), Qt::CTRL | Qt::Key_A, nullptr);
  acInvertSelection = MakeAction("acInvertSelection", N_("Invert Selection"), {}, nullptr);
  acRefresh = MakeAction("acRefresh", N_("Refresh"), Qt::Key_F5, nullptr);
  acUp = MakeAction("acUp", N_("Up"), {}, nullptr);
  acBack = MakeAction("acBack", N_("Back"), {}, nullptr);
  acUnmount = MakeAction("acUnmount", N_("Unmount"), {}, nullptr);
  acFileMonitor = MakeAction("acFileMonitor", N_("File Monitor"), Qt::CTRL | Qt::Key_M, nullptr);
  acArrName = MakeAction("acArrName", N_("Name"), {}, N_("Arrange by Name"));
  acArrSize = MakeAction("acArrSize", N_("Size"), {}, N_("Arrange by Size"));
  acArrType = MakeAction("acArrType", N_("Type"), {}, N_("Arrange by Type"));
  acArrModified = MakeAction("acArrModified", N_("Modified"), {}, N_("Arrange by Modified Date"));
  acToolStandard = MakeAction("acToolStandard", N_("Standard"), {}, nullptr);
  acToolAddress = MakeAction("acToolAddress", N_("Address Bar"), {}, nullptr);
  acStatusBar = MakeAction("acStatusBar", N_("Status Bar"), {}, nullptr);
  // Alt+Enter is also the keypad's Enter.
  acProperties->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter)});

  // An action group is exclusive by default: checking one order unchecks the other three. One
  // group is enough, because both "Arrange icons by" menus show the same four action objects.
  auto* arrange = new QActionGroup(this);
  for (QAction* action : {acArrName, acArrSize, acArrType, acArrModified}) {
    action->setCheckable(true);
    arrange->addAction(action);
  }
  acArrName->setChecked(true);
  // The bars are visible once built, so their check marks start set to agree with them.
  for (QAction* toggle : {acToolStandard, acToolAddress, acStatusBar}) {
    toggle->setCheckable(true);
    toggle->setChecked(true);
  }
  acBack->setEnabled(false);
  acUp->setEnabled(false);  // until a safe is mounted

  // View items bypass MakeAction: they have no shortcut and are entered neither in Actions nor
  // among the widget's own actions.
  const auto viewItem = [this](const char* name, const char* caption, QActionGroup* group) {
    auto* action = new QAction(QString::fromUtf8(caption), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setCheckable(true);
    group->addAction(action);
    return action;
  };
  // The View menu and the popup menu have separate view items, each four in a group of its own. In
  // one common group, checking miList would uncheck pmiList; ConnectHandlers keeps the pairs in
  // step instead.
  auto* mainViews = new QActionGroup(this);
  auto* popupViews = new QActionGroup(this);
  miIcons = viewItem("miIcons", N_("Icons"), mainViews);
  miList = viewItem("miList", N_("List"), mainViews);
  miTiles = viewItem("miTiles", N_("Tiles"), mainViews);
  miDetails = viewItem("miDetails", N_("Details"), mainViews);
  pmiIcons = viewItem("pmiIcons", N_("Icons"), popupViews);
  pmiList = viewItem("pmiList", N_("List"), popupViews);
  pmiTiles = viewItem("pmiTiles", N_("Tiles"), popupViews);
  pmiDetails = viewItem("pmiDetails", N_("Details"), popupViews);
  miDetails->setChecked(true);
  pmiDetails->setChecked(true);

  // The toolbar shows icons without text, so an action placed on it needs an icon from here.
  acBack->setIcon(ToolIcon("go-previous", QStyle::SP_ArrowBack));
  acUp->setIcon(ToolIcon("go-up", QStyle::SP_FileDialogToParent));
  acCopy->setIcon(ToolIcon("edit-copy", QStyle::SP_FileIcon));
  acCut->setIcon(ToolIcon("edit-cut", QStyle::SP_FileIcon));
  acPaste->setIcon(ToolIcon("edit-paste", QStyle::SP_FileIcon));
  acNewFolder->setIcon(ToolIcon("folder-new", QStyle::SP_FileDialogNewFolder));
  acRename->setIcon(ToolIcon("accessories-text-editor", QStyle::SP_FileDialogDetailedView));
  acDelete->setIcon(ToolIcon("edit-delete", QStyle::SP_TrashIcon));
  acSecureView->setIcon(ToolIcon("document-print-preview", QStyle::SP_FileDialogContentsView));
  acExtract->setIcon(ToolIcon("document-save-as", QStyle::SP_DialogSaveButton));
  acFind->setIcon(ToolIcon("edit-find", QStyle::SP_FileDialogContentsView));
  acExit->setIcon(ToolIcon("application-exit", QStyle::SP_DialogCloseButton));
  acRefresh->setIcon(ToolIcon("view-refresh", QStyle::SP_BrowserReload));
}

void TExplorer::BuildMenus() {
  // The menu gets no parent, so a further menu made this way must also be added to the loops in
  // the destructor and in Retranslate.
  const auto menu = [](const char* name, const char* title) {
    auto* created = new QMenu(QString::fromUtf8(title));
    created->setObjectName(QString::fromLatin1(name));
    return created;
  };
  miFile = menu("miFile", N_("&File"));
  miFile->addActions({acSecureView, acOpen});
  miFile->addSeparator();
  miFile->addAction(acExtract);
  miFile->addSeparator();
  miFile->addAction(acFind);
  miFile->addSeparator();
  miFile->addActions({acNewFolder, acDelete, acRename, acProperties});
  miFile->addSeparator();
  miFile->addAction(acExit);

  miEdit = menu("miEdit", N_("&Edit"));
  miEdit->addActions({acCopy, acCut, acPaste});
  miEdit->addSeparator();
  miEdit->addActions({acSelectAll, acInvertSelection});

  miView = menu("miView", N_("&View"));
  QMenu* toolbars = miView->addMenu(N_("Toolbars"));
  toolbars->setObjectName(QStringLiteral("miToolbars"));
  toolbars->addActions({acToolStandard, acToolAddress});
  miView->addAction(acStatusBar);
  miView->addSeparator();
  miView->addActions({miIcons, miList, miTiles, miDetails});
  miView->addSeparator();
  QMenu* arrange = miView->addMenu(N_("Arrange icons by"));
  arrange->setObjectName(QStringLiteral("miArrange"));
  arrange->addActions({acArrName, acArrSize, acArrType, acArrModified});
  miView->addSeparator();
  miView->addAction(acRefresh);

  miWindow = menu("miWindow", N_("&Window"));
  miWindow->addAction(acFileMonitor);

  PopupMenu1 = menu("PopupMenu1", "");
  // These are the same action objects as in the main menus, so enabling, checking or renaming one
  // shows in both places.
  PopupMenu1->addActions({acOpen, acSecureView});
  // This only makes the entry stand out. A double click or Enter in the view does not pass through
  // the menu: FileView's OpenRequested signal leads to acOpenExecute.
  PopupMenu1->setDefaultAction(acOpen);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(acExtract);
  PopupMenu1->addSeparator();
  QMenu* views = PopupMenu1->addMenu(N_("View"));
  views->setObjectName(QStringLiteral("pmiView"));
  views->addActions({pmiIcons, pmiList, pmiTiles, pmiDetails});
  QMenu* popupArrange = PopupMenu1->addMenu(N_("Arrange icons by"));
  popupArrange->setObjectName(QStringLiteral("pmiArrange"));
  popupArrange->addActions({acArrName, acArrSize, acArrType, acArrModified});
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({acCopy, acCut, acPaste});
  PopupMenu1->addSeparator();
  PopupMenu1->addActions({acNewFolder, acDelete, acRename});
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(acRefresh);
  PopupMenu1->addSeparator();
  PopupMenu1->addAction(acProperties);

  BackHistoryMenu = new QMenu(this);
  BackHistoryMenu->setObjectName(QStringLiteral("BackHistoryMenu"));
  IgnoreTranslation(BackHistoryMenu);  // paths
}

void TExplorer::BuildBars() {
  CoolBar = new QWidget(this);
  CoolBar->setObjectName(QStringLiteral("CoolBar"));
  auto* bands = new QVBoxLayout(CoolBar);
  bands->setContentsMargins(2, 2, 2, 2);
  bands->setSpacing(2);

  ToolBar = new QToolBar(CoolBar);
  ToolBar->setObjectName(QStringLiteral("ToolBar"));
  ToolBar->setIconSize(QSize(32, 32));
  ToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar->addAction(acBack);
  // The toolbar makes the button itself when an action is added, so it can be fetched only after
  // the addAction call above.
  tbBack = qobject_cast<QToolButton*>(ToolBar->widgetForAction(acBack));
  tbBack->setObjectName(QStringLiteral("tbBack"));
  tbBack->setMenu(BackHistoryMenu);
  // The button's main part triggers acBack, and the arrow beside it opens BackHistoryMenu.
  tbBack->setPopupMode(QToolButton::MenuButtonPopup);
  ToolBar->addSeparator();
  ToolBar->addAction(acUp);
  ToolBar->addSeparator();
  ToolBar->addActions({acCopy, acCut, acPaste});
  ToolBar->addSeparator();
  ToolBar->addActions({acNewFolder, acRename, acDelete});
  ToolBar->addSeparator();
  ToolBar->addActions({acSecureView, acExtract, acFind});
  ToolBar->addSeparator();
  ToolBar->addAction(acExit);
  bands->addWidget(ToolBar);

  AddressPanel = new QWidget(CoolBar);
  AddressPanel->setObjectName(QStringLiteral("AddressPanel"));
  auto* address = new QHBoxLayout(AddressPanel);
  address->setContentsMargins(0, 0, 0, 0);
  lbAddress = new QLabel(N_("Address:"), AddressPanel);
  lbAddress->setObjectName(QStringLiteral("lbAddress"));
  cbAddress = new QComboBox(AddressPanel);
  cbAddress->setObjectName(QStringLiteral("cbAddress"));
  cbAddress->setEditable(true);
  // An editable combo box gets a completer of its own that would finish typed paths from the list.
  // It is created by setEditable, so it can be removed only after that call.
  cbAddress->setCompleter(nullptr);
  // Typed text must not enter the list by itself: an entry stands for a change of folder, and a
  // typed path may lead nowhere.
  cbAddress->setInsertPolicy(QComboBox::NoInsert);
  cbAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // Long paths scroll inside the box instead of widening the window.
  cbAddress->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
  cbAddress->setMinimumContentsLength(20);
  IgnoreTranslation(cbAddress);  // paths
  lbAddress->setBuddy(cbAddress);
  SpeedButton1 = new QToolButton(AddressPanel);
  SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
  SpeedButton1->setIcon(ToolIcon("go-next", QStyle::SP_ArrowRight));
  SpeedButton1->setToolTip(N_("Go"));
  address->addWidget(lbAddress);
  address->addWidget(cbAddress, 1);
  address->addWidget(SpeedButton1);
  bands->addWidget(AddressPanel);

  StatusBar = new QStatusBar(this);
  StatusBar->setObjectName(QStringLiteral("StatusBar"));
  StatusBar->setSizeGripEnabled(false);
  // These are minimum widths in pixels: together the panels ask for at least 510, and spare width
  // goes to the first.
  const int widths[4] = {250, 110, 100, 50};
  for (int i = 0; i < 4; ++i) {
    StatusPanels[i] = new QLabel(StatusBar);
    StatusPanels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
    StatusPanels[i]->setMinimumWidth(widths[i]);
    IgnoreTranslation(StatusPanels[i]);  // filled from translated formats
    // A temporary message hides widgets added with addWidget but leaves permanent ones alone, so
    // it covers the first panel only.
    if (i == 0) {
      StatusBar->addWidget(StatusPanels[i], 1);
    } else {
      StatusBar->addPermanentWidget(StatusPanels[i]);
    }
  }
}

// Needs every action, menu and bar in place, so it runs after all the Build methods.
void TExplorer::ConnectHandlers() {
  ConnectHandler(acRefresh, &QAction::triggered, this, &TExplorer::acRefreshExecute);
  ConnectHandler(acSelectAll, &QAction::triggered, this, [this] { FileView->SelectAll(); });
  ConnectHandler(acInvertSelection, &QAction::triggered, this, [this] { FileView->InvertSelection(); });
  ConnectHandler(acRename, &QAction::triggered, this, &TExplorer::acRenameExecute);
  for (int column = 0; column < 4; ++column) {
    // The signal is triggered, not toggled: setChecked from code moves the mark without sorting,
    // while choosing the order that is already checked still calls Arrange. The column is captured
    // by value because the loop variable is gone when the signal comes.
    ConnectHandler(ArrangeAction(column), &QAction::triggered, this, [this, column] { Arrange(column, false); });
  }
  ConnectHandler(FileView->Header, &QHeaderView::sectionClicked, this,
                 [this](int column) { ColumnClick(column, true); });
  // With toggled the bars follow their check marks whether the user or the code changes them.
  ConnectHandler(acToolStandard, &QAction::toggled, this, [this](bool on) { ToolBar->setVisible(on); });
  ConnectHandler(acToolAddress, &QAction::toggled, this, [this](bool on) { AddressPanel->setVisible(on); });
  ConnectHandler(acStatusBar, &QAction::toggled, this, [this](bool on) { StatusBar->setVisible(on); });
  const struct {
    QAction* main;
    QAction* popup;
    TViewStyle style;
  } views[] = {{miIcons, pmiIcons, TViewStyle::Icons},
               {miList, pmiList, TViewStyle::List},
               {miTiles, pmiTiles, TViewStyle::Tiles},
               {miDetails, pmiDetails, TViewStyle::Details}};
  for (const auto& view : views) {
    // Choosing an item checks only that item, so its twin in the other menu is checked here: List
    // in the popup menu also checks miList, whose group then unchecks miDetails. setChecked does
    // not emit triggered, so the two cannot call each other in a loop. The entry is captured as a
    // copy, since the table ends with this method.
    const auto show = [this, view] {
      view.main->setChecked(true);
      view.popup->setChecked(true);
      SetViewStyle(view.style);
    };
    ConnectHandler(view.main, &QAction::triggered, this, show);
    ConnectHandler(view.popup, &QAction::triggered, this, show);
  }
  ConnectHandler(FileView, &TFileView::SelectionChanged, this, &TExplorer::UpdateSelectionActions);
  ConnectHandler(FileView, &TFileView::OpenRequested, this, &TExplorer::acOpenExecute);
  // The two views are of different classes, and a braced list needs one common type, hence the
  // casts.
  for (QAbstractItemView* view :
       {static_cast<QAbstractItemView*>(FileView->Details), static_cast<QAbstractItemView*>(FileView->Icons)}) {
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the position is given in coordinates of the viewport. Mapping it
    // through the view itself would shift the menu, in the details view by the height of the
    // header.
    ConnectHandler(view, &QWidget::customContextMenuRequested, this,
                   [this, view](const QPoint& at) { PopupMenu1->popup(view->viewport()->mapToGlobal(at)); });
  }

  // Enter is taken before the combo box sees it: it would hand the key to its edit a second time.
  cbAddress->lineEdit()->installEventFilter(this);
  // The activated signal comes only from a choice by the user, so filling the box or setting its
  // current entry from code does not change the folder.
  ConnectHandler(cbAddress, &QComboBox::activated, this, &TExplorer::cbAddressCloseUp);
  ConnectHandler(SpeedButton1, &QToolButton::clicked, this, &TExplorer::cbAddressCloseUp);
  ConnectHandler(acBack, &QAction::triggered, this, &TExplorer::acBackExecute);
  ConnectHandler(acUp, &QAction::triggered, this, &TExplorer::acUpExecute);
  ConnectHandler(acUnmount, &QAction::triggered, this, &TExplorer::acUnmountExecute);

  ConnectHandler(acOpen, &QAction::triggered, this, &TExplorer::acOpenExecute);
  ConnectHandler(acSecureView, &QAction::triggered, this, &TExplorer::acSecureViewExecute);
  ConnectHandler(acNewFolder, &QAction::triggered, this, &TExplorer::acNewFolderExecute);
  ConnectHandler(acDelete, &QAction::triggered, this, &TExplorer::acDeleteExecute);
  ConnectHandler(acExtract, &QAction::triggered, this, &TExplorer::acExtractExecute);
  ConnectHandler(acFind, &QAction::triggered, this, &TExplorer::acFindExecute);
  ConnectHandler(acProperties, &QAction::triggered, this, &TExplorer::acPropertiesExecute);
  ConnectHandler(acFileMonitor, &QAction::triggered, this, [this] {
    // Without a closure in Host the action does nothing; the same holds for Exit below.
    if (Host.ShowFileMonitor) Host.ShowFileMonitor();
  });
  ConnectHandler(acExit, &QAction::triggered, this, [this] {
    if (Host.Exit) Host.Exit();
  });

  ConnectHandler(acCopy, &QAction::triggered, this, &TExplorer::acCopyExecute);
  ConnectHandler(acCut, &QAction::triggered, this, &TExplorer::acCutExecute);
  ConnectHandler(acPaste, &QAction::triggered, this, &TExplorer::acPasteExecute);
  ConnectHandler(QApplication::clipboard(), &QClipboard::dataChanged, this, &TExplorer::ClipboardChanged);
}

// Takes Return and the keypad's Enter from the address box's edit. Returning true ends the key
// press here, so neither the edit nor the combo box acts on it; everything else goes the normal
// way.
bool TExplorer::eventFilter(QObject* watched, QEvent* event) {
  if (watched == cbAddress->lineEdit() && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Qt calls this filter directly and not through ConnectHandler, so the call is wrapped in
      // RunHandler here.
      RunHandler([this] { cbAddressEnter(); });
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void TExplorer::Retranslate() {
  ::TranslateComponent(this);
  // The menus are not children of this widget, so each is handed over separately.
  for (QMenu* menu : {miFile, miEdit, miView, miWindow, PopupMenu1}) ::TranslateComponent(menu);
  // The column titles come from the model, and this signal makes the header fetch them again. The
  // last column is inclusive, hence the minus one.
  Model->headerDataChanged(Qt::Horizontal, 0, TFileListModel::kColumnCount - 1);
  UpdateSelectionActions();
}

// Maps columns 0 to 3 to their actions. Any other number also gives acArrModified, so the result
// is never null once BuildActions has run.
QAction* TExplorer::ArrangeAction(int column) const {
  switch (column) {
    case 0:
      return acArrName;
    case 1:
      return acArrSize;
    case 2:
      return acArrType;
    default:
      return acArrModified;
  }
}

// Gives an empty text when there is no file manager or no safe is mounted. The order of the tests
// matters: fileMan_ may be null, and Filesystem is used only once Mounted is known to hold.
QString TExplorer::CurrentFolder() const {
  if (!fileMan_ || !fileMan_->Mounted) return {};
  return QString::fromStdU16String(fileMan_->Filesystem->GetCurrentDir());
}
