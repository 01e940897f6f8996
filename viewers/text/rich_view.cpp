/*
 * Builds the editor window around one text control and decides whether it may close. The
 * constructor creates the actions first, since the menus, the tool bars and the connections all
 * use them, and connects the handlers only after the controls have their starting values. One
 * action object serves menu, popup and tool bar, so enabling or disabling it in one place changes
 * them all. Closing goes through the save handler when the user wants the changes kept, and the
 * document's modified flag tells whether that save succeeded. Text exported through the control is
 * cleared both on closing and on destruction.
 */
#include "viewers/text/rich_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QVBoxLayout>

#include "ui/action_list.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "viewers/text/find_dialog.h"
#include "viewers/text/secure_text_edit.h"

namespace {

// The size box offers each whole size in this range, 4 to 72, which makes 69 entries.
constexpr int kMinFontSize = 4;
constexpr int kMaxFontSize = 72;
constexpr int kDefaultFontSize = 8;

// Creates an action owned by the form. Adding it to the form as well makes its shortcut work
// without a menu or tool bar, and puts it in actions(), from which the constructor fills the
// action list. An icon name the theme lacks gives an empty icon.
QAction* MakeAction(QWidget* form, const char* text, const char* name, const QKeySequence& shortcut = {},
                    const char* icon = nullptr) {
  auto* action = new QAction(QString::fromUtf8(text), form);
  action->setObjectName(QString::fromLatin1(name));
  if (!shortcut.isEmpty()) action->setShortcut(shortcut);
  if (icon) action->setIcon(QIcon::fromTheme(QString::fromLatin1(icon)));
  form->addAction(action);
  return action;
}

}  // namespace

TfmRichView::TfmRichView(QWidget* owner)
    : TGTForm(owner),
      RichEdit(new TSecureTextEdit(this)),
      MainBar(new QToolBar(this)),
      FormatBar(new QToolBar(this)),
      cbFontPicker(new QFontComboBox(this)),
      cbFontSize(new QComboBox(this)) {
  setObjectName(QStringLiteral("fmRichView"));
  setWindowTitle(N_("Secure Text Editor"));
  RichEdit->setObjectName(QStringLiteral("RichEdit"));
  MainBar->setObjectName(QStringLiteral("MainBar"));
  FormatBar->setObjectName(QStringLiteral("FormatBar"));
  cbFontPicker->setObjectName(QStringLiteral("cbFontPicker"));
  cbFontSize->setObjectName(QStringLiteral("cbFontSize"));

  // BuildActions must run first: the two calls after it put the action pointers into menus and
  // bars, and the header gives those pointers no initial value.
  BuildActions();
  BuildMenus();
  BuildToolBars();

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // The menu bar is found by its object name, so the name set in BuildMenus must stay the same as
  // the one here.
  layout->setMenuBar(findChild<QMenuBar*>(QStringLiteral("mmMain")));
  layout->addWidget(MainBar);
  layout->addWidget(FormatBar);
  layout->addWidget(RichEdit, 1);

  SaveMenu();
  auto* actions = new TActionList(this);
  // Collects every action the form has so far; an action made after this loop would be left out of
  // the list.
  for (QAction* action : this->actions()) actions->Add(action);
  SetActionList(actions);
  SetHelpContext(kHelpContext);

  ConnectHandlers();
  // The signals connected above report changes only, so the state of the paste, copy, cut, undo
  // and redo actions is set once by hand. Copy and cut stay off because clipboardEnabled_ starts
  // false.
  RefreshPaste();
  RefreshCopyCut();
  RichEditChange();
  TranslateComponent();
}

// A form deleted directly gets no closeEvent, so the exported text is cleared here too. The edit
// control still exists at this point, because Qt deletes child widgets only in the base class
// destructor.
TfmRichView::~TfmRichView() {
  RichEdit->ClearExported();
  // The stream's close may throw; nothing may leave a destructor.
  RunHandler([this] { stream_.reset(); });
}

void TfmRichView::BuildActions() {
  acSave = MakeAction(this, N_("Save"), "acSave", QKeySequence(Qt::CTRL | Qt::Key_S), "document-save");
  acPrinterSettings = MakeAction(this, N_("Printer Settings..."), "acPrinterSettings");
  acPrintPreview = MakeAction(this, N_("Print Preview"), "acPrintPreview", {}, "document-print-preview");
  acPrint = MakeAction(this, N_("Print..."), "acPrint", QKeySequence(Qt::CTRL | Qt::Key_P), "document-print");
  acUndo = MakeAction(this, N_("Undo"), "acUndo", QKeySequence(Qt::CTRL | Qt::Key_Z), "edit-undo");
  acRedo = MakeAction(this, N_("Redo"), "acRedo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), "edit-redo");
  acCut = MakeAction(this, N_("Cut"), "acCut", QKeySequence(Qt::CTRL | Qt::Key_X), "edit-cut");
  acCopy = MakeAction(this, N_("Copy"), "acCopy", QKeySequence(Qt::CTRL | Qt::Key_C), "edit-copy");
  acPaste = MakeAction(this, N_("Paste"), "acPaste", QKeySequence(Qt::CTRL | Qt::Key_V), "edit-paste");
  acPasteSpecial = MakeAction(this, N_("Paste Special..."), "acPasteSpecial");
  acSelectAll = MakeAction(this, N_("Select All"), "acSelectAll", QKeySequence(Qt::CTRL | Qt::Key_A));
  acFind = MakeAction(this, N_("Find..."), "acFind", QKeySequence(Qt::CTRL | Qt::Key_F));
  acFindNext = MakeAction(this, N_("Find Next"), "acFindNext", QKeySequence(Qt::Key_F3));
  acReplace = MakeAction(this, N_("Replace..."), "acReplace", QKeySequence(Qt::CTRL | Qt::Key_H));
  acObject = MakeAction(this, N_("Object"), "acObject", QKeySequence(Qt::ALT | Qt::Key_Return));
  acInsertObject = MakeAction(this, N_("Object..."), "acInsertObject");
  acFont = MakeAction(this, N_("Font..."), "acFont");
  acParagraph = MakeAction(this, N_("Paragraph..."), "acParagraph");
  acBullets = MakeAction(this, N_("Bullets and numbering..."), "acBullets");
  acTabs = MakeAction(this, N_("Tabs"), "acTabs");
  acEnableClipboard = MakeAction(this, N_("Enable clipboard"), "acEnableClipboard");
  acEnableClipboard->setCheckable(true);
  // From here on the object names start with "tb", unlike the members: a lookup by name needs
  // "tbBold", not "acBold".
  acBold = MakeAction(this, N_("Bold"), "tbBold", {}, "format-text-bold");
  acItalic = MakeAction(this, N_("Italic"), "tbItalic", {}, "format-text-italic");
  acUnderline = MakeAction(this, N_("Underline"), "tbUnderline", {}, "format-text-underline");
  acAlignLeft = MakeAction(this, N_("Align Left"), "tbAlignLeft", {}, "format-justify-left");
  acAlignCenter = MakeAction(this, N_("Center"), "tbAlignCenter", {}, "format-justify-center");
  acAlignRight = MakeAction(this, N_("Align Right"), "tbAlignRight", {}, "format-justify-right");
  acAlignJustify = MakeAction(this, N_("Justify"), "tbAlignJustify", {}, "format-justify-fill");
  acNumbers = MakeAction(this, N_("Numbering"), "tbNumbers");
  acBulletList = MakeAction(this, N_("Bullets"), "tbBullets");
  acIncIndent = MakeAction(this, N_("Increase Indent"), "tbIncLIndent", {}, "format-indent-more");
  acDecIndent = MakeAction(this, N_("Decrease Indent"), "tbDecLIndent", {}, "format-indent-less");
  for (QAction* action : {acBold, acItalic, acUnderline}) action->setCheckable(true);
  // Undo and redo are switched by RichEditChange, cut and copy by RefreshCopyCut, and Paste
  // Special by RefreshPaste.
  for (QAction* action : {acUndo, acRedo, acCut, acCopy, acPasteSpecial, acBullets, acTabs, acObject}) {
    action->setEnabled(false);
  }
}

void TfmRichView::BuildMenus() {
  auto* menu = new QMenuBar(this);
  menu->setObjectName(QStringLiteral("mmMain"));
  QMenu* file = menu->addMenu(N_("&File"));
  file->addAction(acSave);
  file->addSeparator();
  file->addAction(acPrinterSettings);
  file->addAction(acPrintPreview);
  file->addAction(acPrint);
  QMenu* edit = menu->addMenu(N_("&Edit"));
  for (QAction* action : {acUndo, acRedo}) edit->addAction(action);
  edit->addSeparator();
  for (QAction* action : {acCut, acCopy, acPaste, acPasteSpecial, acSelectAll}) edit->addAction(action);
  edit->addSeparator();
  for (QAction* action : {acFind, acFindNext, acReplace}) edit->addAction(action);
  edit->addSeparator();
  edit->addAction(acObject);
  // The Insert and Format menus are kept in members because OpenDocument hides them for plain
  // text; the other menus are needed only here.
  mnInsert = menu->addMenu(N_("&Insert"));
  mnInsert->addAction(acInsertObject);
  mnFormat = menu->addMenu(N_("F&ormat"));
  for (QAction* action : {acFont, acParagraph, acBullets, acTabs}) mnFormat->addAction(action);
  QMenu* options = menu->addMenu(N_("&Options"));
  options->addAction(acEnableClipboard);

  auto* popup = new QMenu(this);
  popup->setObjectName(QStringLiteral("pmEdit"));
  for (QAction* action : {acUndo, acRedo}) popup->addAction(action);
  popup->addSeparator();
  for (QAction* action : {acCut, acCopy, acPaste}) popup->addAction(action);
  popup->addSeparator();
  popup->addAction(acSelectAll);
  RichEdit->SetContextMenu(popup);
}

// The formatting controls get a bar of their own, which OpenDocument hides as a whole for a plain
// text file.
void TfmRichView::BuildToolBars() {
  for (QAction* action : {acSave, acPrint, acPrintPreview}) MainBar->addAction(action);
  MainBar->addSeparator();
  for (QAction* action : {acCut, acCopy, acPaste}) MainBar->addAction(action);
  MainBar->addSeparator();
  for (QAction* action : {acUndo, acRedo}) MainBar->addAction(action);

  cbFontPicker->setFontFilters(QFontComboBox::ScalableFonts);
  cbFontPicker->setEditable(false);
  // Sets the starting font before ConnectHandlers runs, so this and the size below do not reach
  // the change handlers and format anything.
  cbFontPicker->setCurrentFont(QFont(QStringLiteral("Tahoma")));
  for (int size = kMinFontSize; size <= kMaxFontSize; ++size) cbFontSize->addItem(QString::number(size));
  // Being editable, the box also takes typed sizes that the list does not hold, and setCurrentText
  // writes straight into its edit field.
  cbFontSize->setEditable(true);
  cbFontSize->setCurrentText(QString::number(kDefaultFontSize));
  FormatBar->addWidget(cbFontPicker);
  FormatBar->addWidget(cbFontSize);
  FormatBar->addSeparator();
  for (QAction* action : {acBold, acItalic, acUnderline}) FormatBar->addAction(action);
  FormatBar->addSeparator();
  for (QAction* action : {acAlignLeft, acAlignCenter, acAlignRight, acAlignJustify}) FormatBar->addAction(action);
  FormatBar->addSeparator();
  for (QAction* action : {acNumbers, acBulletList, acIncIndent, acDecIndent}) FormatBar->addAction(action);
}

void TfmRichView::ConnectHandlers() {
  ConnectHandler(acSave, &QAction::triggered, this, &TfmRichView::miSaveClick);
  ConnectHandler(acPrinterSettings, &QAction::triggered, this, &TfmRichView::tbPrintSetupClick);
  ConnectHandler(acPrintPreview, &QAction::triggered, this, &TfmRichView::tbPrintPreviewClick);
  ConnectHandler(acPrint, &QAction::triggered, this, &TfmRichView::miPrintClick);
  ConnectHandler(acUndo, &QAction::triggered, this, &TfmRichView::acUndoExecute);
  ConnectHandler(acRedo, &QAction::triggered, this, &TfmRichView::acRedoExecute);
  ConnectHandler(acCut, &QAction::triggered, this, &TfmRichView::acCutExecute);
  ConnectHandler(acCopy, &QAction::triggered, this, &TfmRichView::acCopyExecute);
  ConnectHandler(acPaste, &QAction::triggered, this, &TfmRichView::acPasteExecute);
  ConnectHandler(acPasteSpecial, &QAction::triggered, this, &TfmRichView::miPasteSpecialClick);
  ConnectHandler(acSelectAll, &QAction::triggered, this, [this] { RichEdit->selectAll(); });
  ConnectHandler(acFind, &QAction::triggered, this, &TfmRichView::miFindClick);
  ConnectHandler(acFindNext, &QAction::triggered, this, &TfmRichView::miFindNextClick);
  ConnectHandler(acReplace, &QAction::triggered, this, &TfmRichView::miReplaceClick);
  ConnectHandler(acInsertObject, &QAction::triggered, this, &TfmRichView::miInsertObjectClick);
  ConnectHandler(acFont, &QAction::triggered, this, &TfmRichView::miFormatFontClick);
  ConnectHandler(acParagraph, &QAction::triggered, this, &TfmRichView::Paragraph1Click);
  ConnectHandler(acEnableClipboard, &QAction::triggered, this, &TfmRichView::miEnableClipboardClick);
  ConnectHandler(acBold, &QAction::triggered, this, &TfmRichView::tbBoldClick);
  ConnectHandler(acItalic, &QAction::triggered, this, &TfmRichView::tbItalicClick);
  ConnectHandler(acUnderline, &QAction::triggered, this, &TfmRichView::tbUnderlineClick);
  ConnectHandler(acAlignLeft, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignLeft); });
  ConnectHandler(acAlignCenter, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignHCenter); });
  ConnectHandler(acAlignRight, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignRight); });
  ConnectHandler(acAlignJustify, &QAction::triggered, this, [this] { SetAlignment(Qt::AlignJustify); });
  ConnectHandler(acNumbers, &QAction::triggered, this, &TfmRichView::tbNumbersClick);
  ConnectHandler(acBulletList, &QAction::triggered, this, &TfmRichView::tbBulletsClick);
  ConnectHandler(acIncIndent, &QAction::triggered, this, &TfmRichView::tbIncLIndentClick);
  ConnectHandler(acDecIndent, &QAction::triggered, this, &TfmRichView::tbDecLIndentClick);
  ConnectHandler(cbFontPicker, &QFontComboBox::currentFontChanged, this, &TfmRichView::cbFontPickerChange);
  // Sent for typed text as well as for a chosen entry, so the handler can meet an unfinished or
  // empty field.
  ConnectHandler(cbFontSize, &QComboBox::currentTextChanged, this, &TfmRichView::cbFontSizeChange);
  ConnectHandler(RichEdit, &QTextEdit::selectionChanged, this, &TfmRichView::RichEditSelectionChange);
  // Moving the caret without selecting sends only cursorPositionChanged, so both signals lead to
  // the same handler, which may run twice for one user action.
  ConnectHandler(RichEdit, &QTextEdit::cursorPositionChanged, this, &TfmRichView::RichEditSelectionChange);
  ConnectHandler(RichEdit, &QTextEdit::textChanged, this, &TfmRichView::RichEditChange);
  ConnectHandler(RichEdit, &QTextEdit::undoAvailable, this, &TfmRichView::RichEditChange);
  ConnectHandler(RichEdit, &QTextEdit::redoAvailable, this, &TfmRichView::RichEditChange);
  ConnectHandler(RichEdit, &TSecureTextEdit::LinkClicked, this, &TfmRichView::RichEditURLClick);
  ConnectHandler(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfmRichView::RefreshPaste);
}

// Returns true when nothing is unsaved, after a successful save, or when the user gives the
// changes up. closeEvent asks it, and a false answer keeps the window open.
bool TfmRichView::FormCloseQuery() {
  if (!Modified()) return true;
  switch (WideMessageDlg(Translation::Translate(N_("Do you wish to save the changes?")), DialogType::Warning,
                         DialogButton::Yes | DialogButton::No | DialogButton::Cancel, kNoHelpContext)) {
    case DialogButton::Yes:
      // A false result from RunHandler means the save did not finish, and the editor stays open
      // with its changes.
      if (!RunHandler([this] { miSaveClick(); })) return false;
      // miSaveClick also returns normally when the user declines the '?' question or space is
      // short. The document is then still modified, so this line refuses to close.
      return !Modified();
    case DialogButton::No:
      // The changes are given up, so a second query, as when closeEvent follows an earlier call,
      // does not ask again.
      RichEdit->document()->setModified(false);
      return true;
    default:
      return false;
  }
}

void TfmRichView::closeEvent(QCloseEvent* event) {
  if (!FormCloseQuery()) {
    event->ignore();
    return;
  }
  // Only after the query, so a cancelled close leaves what the user has copied on the clipboard.
  RichEdit->ClearExported();
  event->accept();
}
