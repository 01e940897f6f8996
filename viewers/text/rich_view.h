#pragma once
// The secure text editor: a ".rtf" or ".txt" file of the safe edited in place, in a tab of the
// main window. The text is read from the file's stream into the edit control and written back
// into the safe on Save; it never exists as a clear file on a disk.
//
// Promises:
// - Save writes the whole new content beside the file and puts it in the file's place only once
//   it is complete; a save that fails or is refused leaves the file as it was and the editor
//   modified. A plain-text save asks first when characters would become '?'.
// - The clipboard gate (TSecureTextEdit): until "Enable clipboard" is ticked, which a Secured
//   document refuses, no command, key, menu, drag or selection takes the text out; what did go
//   out is taken off the clipboard when the editor goes.
// - A Secured document is edited and saved like any other, but never printed or previewed.
// - Printing paints into memory (viewers/preview/print_job.h); no page reaches a disk.
// - Only http, https and mailto links are handed on, and only after the user agreed.
// - Closing with changes asks; the editor owns its stream from OpenDocument on and frees it once.
//
// Files: rich_view.cpp (controls, menus, life cycle), rich_view_document.cpp (open and save),
// rich_view_format.cpp (fonts and paragraphs), rich_view_edit.cpp (clipboard, undo, find,
// links, objects), rich_view_print.cpp (print and preview).
#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <functional>
#include <memory>

#include "engine/efstream.h"
#include "ui/gt_form.h"
#include "viewers/text/plain_text_codec.h"

class QAction;
class QComboBox;
class QFontComboBox;
class QMenu;
class QToolBar;
class QToolButton;
class TFileMan;
class TFindDialog;
class TfmParagraph;
class TSecureTextEdit;

class TfmRichView : public TGTForm {
  Q_OBJECT

 public:
  static constexpr int kHelpContext = 3011;

  explicit TfmRichView(QWidget* owner = nullptr);
  ~TfmRichView() override;

  // Loads the file. The editor owns the stream from this call on, whatever happens; path is the
  // file's full path in the safe, through which Save replaces it. Throws when the content
  // cannot be read; FileMan must be set before.
  void OpenDocument(std::unique_ptr<EFS::TEFStream> stream, const QString& path, bool secured, bool plainText);

  // Whether the editor may close: asks about unsaved changes.
  bool FormCloseQuery();

  // The one paragraph dialog of the run; without one, the editor makes its own.
  static void SetParagraphDialog(TfmParagraph* dialog);
  // Where links go once the user agreed; the desktop's browser unless replaced (by tests).
  using TUrlOpener = std::function<bool(const QString& url)>;
  static void SetUrlOpener(TUrlOpener opener);

  bool Modified() const;
  bool Secured() const { return secured_; }
  bool PlainText() const { return plainText_; }
  bool ClipboardEnabled() const { return clipboardEnabled_; }

  TFileMan* FileMan = nullptr;

  TSecureTextEdit* RichEdit;
  QToolBar* MainBar;
  QToolBar* FormatBar;
  QFontComboBox* cbFontPicker;
  QComboBox* cbFontSize;
  QMenu* mnFormat;
  QMenu* mnInsert;

  QAction* acSave;
  QAction* acPrinterSettings;
  QAction* acPrintPreview;
  QAction* acPrint;
  QAction* acUndo;
  QAction* acRedo;
  QAction* acCut;
  QAction* acCopy;
  QAction* acPaste;
  QAction* acPasteSpecial;
  QAction* acSelectAll;
  QAction* acFind;
  QAction* acFindNext;
  QAction* acReplace;
  QAction* acObject;
  QAction* acInsertObject;
  QAction* acFont;
  QAction* acParagraph;
  QAction* acBullets;
  QAction* acTabs;
  QAction* acEnableClipboard;
  QAction* acBold;
  QAction* acItalic;
  QAction* acUnderline;
  QAction* acAlignLeft;
  QAction* acAlignCenter;
  QAction* acAlignRight;
  QAction* acAlignJustify;
  QAction* acNumbers;
  QAction* acBulletList;
  QAction* acIncIndent;
  QAction* acDecIndent;

  // Handlers, public for the tab host and the tests.
  void miSaveClick();
  void miPrintClick();
  void tbPrintPreviewClick();
  void tbPrintSetupClick();
  void acUndoExecute();
  void acRedoExecute();
  void acCutExecute();
  void acCopyExecute();
  void acPasteExecute();
  void miPasteSpecialClick();
  void miFindClick();
  void miFindNextClick();
  void miReplaceClick();
  void miInsertObjectClick();
  void miFormatFontClick();
  void Paragraph1Click();
  void miEnableClipboardClick();
  void tbBoldClick();
  void tbItalicClick();
  void tbUnderlineClick();
  void SetAlignment(Qt::Alignment alignment);
  void tbNumbersClick();
  void tbBulletsClick();
  void tbIncLIndentClick();
  void tbDecLIndentClick();
  void cbFontPickerChange();
  void cbFontSizeChange();
  void RichEditURLClick(const QString& link);
  // Searches forward from the caret; false (after the not-found box) when nothing is found.
  bool FindText(const QString& text);
  // Replaces the selection when it is the search text, then finds the next one.
  void ReplaceText(const QString& text, const QString& replacement);
  int ReplaceAll(const QString& text, const QString& replacement);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // A form in a tab has nothing to reject: Escape must not hide it.
  void reject() override {}

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBars();
  void ConnectHandlers();

  // Rich text or ANSI bytes of the whole content.
  QByteArray EncodeContent();
  void LoadContent(const QByteArray& bytes);
  // False when the safe has no room for the new version beside the old one.
  bool ReplaceFile(const QByteArray& content);
  void ReopenStream();

  QTextCharFormat CurrentAttributes();
  void MergeAttributes(const QTextCharFormat& format);
  void RichEditSelectionChange();
  void RichEditChange();
  void RefreshPaste();
  void RefreshCopyCut();
  void RichEditTextNotFound(const QString& text);
  bool MayPrint();
  void PaintDocument(class QPagedPaintDevice& device);

  std::unique_ptr<EFS::TEFStream> stream_;
  QString path_;
  bool secured_ = false;
  bool plainText_ = false;
  bool clipboardEnabled_ = false;
  bool updating_ = false;
  TLineEnding lineEnding_ = TLineEnding::CrLf;
  QString lastSearch_;
  QPointer<TFindDialog> findDialog_;
};
