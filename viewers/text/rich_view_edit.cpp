// The clipboard gate, undo and redo, find and replace, links and embedded pictures.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QMimeData>
#include <QTextDocument>
#include <QUrl>

#include "fileman/viewer_kind.h"
#include "ui/core/help_contexts.h"
#include "ui/core/translation.h"
#include "ui/message_box.h"
#include "ui/run_handler.h"
#include "viewers/text/find_dialog.h"
#include "viewers/text/link_rule.h"
#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace {

// The static inside the function is built on first use, so SetUrlOpener can replace it at any
// time, and the replacement serves every editor.
TfmRichView::TUrlOpener& UrlOpener() {
  static TfmRichView::TUrlOpener opener = [](const QString& url) { return QDesktopServices::openUrl(QUrl(url)); };
  return opener;
}

void Information(const QString& text) {
  WideMessageDlg(text, DialogType::Information, DialogButton::OK, kNoHelpContext);
}

}  // namespace

void TfmRichView::SetUrlOpener(TUrlOpener opener) { UrlOpener() = std::move(opener); }

void TfmRichView::RefreshPaste() {
  const bool canPaste = RichEdit->CanPaste();
  acPaste->setEnabled(canPaste);
  acPasteSpecial->setEnabled(canPaste);
}

void TfmRichView::RefreshCopyCut() {
  const bool allowed = clipboardEnabled_ && RichEdit->textCursor().hasSelection();
  acCopy->setEnabled(allowed);
  acCut->setEnabled(allowed);
}

void TfmRichView::miEnableClipboardClick() {
  if (!MayPrintOrCopy(secured_)) {
    // Qt has already ticked the entry, so it is unticked. setChecked does not emit triggered, so
    // this handler is not entered again.
    acEnableClipboard->setChecked(false);
    Information(Translation::Translate(N_("This document is Secured and the Clipboard functions are disabled!")));
    return;
  }
  clipboardEnabled_ = acEnableClipboard->isChecked();
  // The control keeps a gate of its own, which has to follow clipboardEnabled_.
  RichEdit->SetExportAllowed(clipboardEnabled_);
  RefreshCopyCut();
}

void TfmRichView::acCopyExecute() {
  // The handler is public and can be called while the action is disabled, so it checks the gate
  // itself.
  if (!clipboardEnabled_) return;
  RichEdit->copy();
  RefreshPaste();
}

void TfmRichView::acCutExecute() {
  if (!clipboardEnabled_) return;
  RichEdit->cut();
}

void TfmRichView::acPasteExecute() { RichEdit->paste(); }

void TfmRichView::miPasteSpecialClick() {
  // Pastes the clipboard's text without its formatting.
  const QMimeData* data = QApplication::clipboard()->mimeData();
  if (data && data->hasText()) RichEdit->insertPlainText(data->text());
}

void TfmRichView::RichEditChange() {
  acUndo->setEnabled(RichEdit->document()->isUndoAvailable());
  acRedo->setEnabled(RichEdit->document()->isRedoAvailable());
}

void TfmRichView::acUndoExecute() {
  RichEdit->undo();
  RichEditChange();
}

void TfmRichView::acRedoExecute() {
  RichEdit->redo();
  RichEditChange();
}

void TfmRichView::miFindClick() {
  // The dialog is built on first use and its signals are connected once; findDialog_ turns null if
  // the dialog is deleted, and the next call builds a new one.
  if (!findDialog_) {
    findDialog_ = new TFindDialog(this);
    ConnectHandler(findDialog_.data(), &TFindDialog::FindNext, this, [this](const QString& text) { FindText(text); });
    ConnectHandler(findDialog_.data(), &TFindDialog::Replace, this, &TfmRichView::ReplaceText);
    ConnectHandler(findDialog_.data(), &TFindDialog::ReplaceAll, this, &TfmRichView::ReplaceAll);
  }
  const QString selected = RichEdit->textCursor().selectedText();
  findDialog_->ShowFor(false, selected.isEmpty() ? lastSearch_ : selected);
}

void TfmRichView::miReplaceClick() {
  // Makes sure that findDialog_ exists before it is used below; the same dialog is then shown
  // again for replacing.
  miFindClick();
  const QString selected = RichEdit->textCursor().selectedText();
  findDialog_->ShowFor(true, selected.isEmpty() ? lastSearch_ : selected);
}

void TfmRichView::miFindNextClick() {
  if (lastSearch_.isEmpty()) {
    QApplication::beep();
    return;
  }
  if (!FindText(lastSearch_)) QApplication::beep();
  RichEdit->setFocus();
}

// QTextEdit::find searches without regard to case and selects the match, which ReplaceText relies
// on.
bool TfmRichView::FindText(const QString& text) {
  lastSearch_ = text;
  if (text.isEmpty()) return false;
  if (RichEdit->find(text)) return true;
  RichEditTextNotFound(text);
  return false;
}

void TfmRichView::ReplaceText(const QString& text, const QString& replacement) {
  lastSearch_ = text;
  QTextCursor cursor = RichEdit->textCursor();
  // Compares without case, as the search does: "Word" is replaced when "word" was sought. With no
  // such selection nothing is replaced, and the call only moves to the next match.
  if (!text.isEmpty() && cursor.selectedText().compare(text, Qt::CaseInsensitive) == 0) {
    cursor.insertText(replacement);
  }
  FindText(text);
}

int TfmRichView::ReplaceAll(const QString& text, const QString& replacement) {
  lastSearch_ = text;
  if (text.isEmpty()) return 0;
  int count = 0;
  QTextCursor edit(RichEdit->document());
  // The edit block joins all replacements into one undo step.
  edit.beginEditBlock();
  // Each search goes on from found, which insertText leaves behind the new text. Replacing "a" by
  // "aa" in "a a" thus gives "aa aa" and a count of 2, instead of matching its own output forever.
  for (QTextCursor found = RichEdit->document()->find(text); !found.isNull();
       found = RichEdit->document()->find(text, found)) {
    found.insertText(replacement);
    ++count;
  }
  edit.endEditBlock();
  if (count == 0) RichEditTextNotFound(text);
  return count;
}

void TfmRichView::RichEditTextNotFound(const QString& text) {
  Information(Translation::Translate(N_("Couldn't find the text \"%s\"")).replace(QStringLiteral("%s"), text));
}

void TfmRichView::RichEditURLClick(const QString& link) {
  // Only web and mail addresses: a file: or program link could run something on this PC.
  if (!IsOpenableLink(link)) {
    Information(Translation::Translate(N_("Could not open the given URL!")));
    return;
  }
  const QString question =
      Translation::Translate(N_("Are you sure you wish to open %s in the external Internet browser?"));
  if (WideMessageDlg(QString(question).replace(QStringLiteral("%s"), link), DialogType::Confirmation,
                     DialogButton::Yes | DialogButton::No, kNoHelpContext) != DialogButton::Yes) {
    return;
  }
  if (!UrlOpener()(OpenableUrl(link))) Information(Translation::Translate(N_("Could not open the given URL!")));
}

void TfmRichView::miInsertObjectClick() {
  if (plainText_) return;
  QFileDialog dialog(this, Translation::Translate(N_("Insert Object")));
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setNameFilter(Translation::Translate(N_("Pictures (*.png *.jpg *.jpeg)")));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QImage picture(dialog.selectedFiles().first());
  // A file that QImage cannot read gives a null image, and nothing is inserted.
  if (picture.isNull()) return;
  // The picture goes into the document's own resources, so the document does not depend on the
  // chosen file.
  RichEdit->textCursor().insertImage(picture);
}
