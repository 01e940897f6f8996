/*
 * Puts one flag, exportAllowed_, in front of the ways text leaves the edit control, and reports
 * clicks on links. Data for copy, cut and drag is made in createMimeDataFromSelection, which hands
 * out an empty object while the flag is off and otherwise remembers what it made in exported_.
 * ClearExported uses that list to find the control's own data on the clipboard. A mouse press
 * stores its position, and the release compares against it before looking for a link.
 */
#include "viewers/text/secure_text_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QRegularExpression>
#include <QTextBlock>

namespace {

bool IsExportKey(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut)) return true;
  // Insert and Delete on the numeric keypad carry an extra modifier, which would make the
  // comparisons below fail.
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Insert && modifiers == Qt::ControlModifier) return true;
  return event->key() == Qt::Key_Delete && modifiers == Qt::ShiftModifier;
}

}  // namespace

TSecureTextEdit::TSecureTextEdit(QWidget* parent) : QTextEdit(parent) {
  setTabChangesFocus(false);
  setContextMenuPolicy(Qt::DefaultContextMenu);
}

TSecureTextEdit::~TSecureTextEdit() { ClearExported(); }

void TSecureTextEdit::ClearExported() {
  QClipboard* clipboard = QApplication::clipboard();
  if (!clipboard) return;
  for (QClipboard::Mode mode : {QClipboard::Clipboard, QClipboard::Selection}) {
    if (mode == QClipboard::Selection && !clipboard->supportsSelection()) continue;
    const QMimeData* held = clipboard->mimeData(mode);
    for (const QPointer<QMimeData>& data : exported_) {
      // A QPointer turns null once its data is deleted, so a stale entry matches nothing, not even
      // an empty clipboard.
      if (data && data == held) {
        clipboard->clear(mode);
        break;
      }
    }
  }
  exported_.clear();
}

QMimeData* TSecureTextEdit::createMimeDataFromSelection() const {
  // Copy, cut, drag and the primary selection all take their data from here.
  if (!exportAllowed_) return new QMimeData;
  QMimeData* data = QTextEdit::createMimeDataFromSelection();
  // Drops entries whose data is already deleted, so the list does not grow with every copy.
  exported_.removeAll(nullptr);
  exported_.append(data);
  return data;
}

void TSecureTextEdit::keyPressEvent(QKeyEvent* event) {
  // Empty data alone would not do: a cut would still delete the selected text.
  if (IsExportKey(event) && !exportAllowed_) {
    event->accept();
    return;
  }
  QTextEdit::keyPressEvent(event);
}

void TSecureTextEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Never the control's standard menu: its Copy and Cut would bypass the gate.
  if (contextMenu_) contextMenu_->exec(event->globalPos());
  event->accept();
}

void TSecureTextEdit::mousePressEvent(QMouseEvent* event) {
  pressPosition_ = event->position().toPoint();
  QTextEdit::mousePressEvent(event);
}

void TSecureTextEdit::mouseReleaseEvent(QMouseEvent* event) {
  QTextEdit::mouseReleaseEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // Dragging to select is not a click. With a drag distance of 10, moving by 4 and 3 pixels counts
  // as 7 and still opens the link.
  if ((event->position().toPoint() - pressPosition_).manhattanLength() >= QApplication::startDragDistance()) return;
  const QString link = LinkAt(event->position().toPoint());
  if (!link.isEmpty()) emit LinkClicked(link);
}

QString TSecureTextEdit::LinkAt(const QPoint& position) const {
  const QString anchor = anchorAt(position);
  if (!anchor.isEmpty()) return anchor;
  // An address typed into the text is a link as well: the word under the click.
  const QTextCursor cursor = cursorForPosition(position);
  const QString text = cursor.block().text();
  const int offset = cursor.positionInBlock();
  static const QRegularExpression address(QStringLiteral(R"((?:[a-zA-Z][a-zA-Z0-9+.-]*://|mailto:|www\.)\S+)"));
  for (auto match = address.globalMatch(text); match.hasNext();) {
    const QRegularExpressionMatch found = match.next();
    // Both numbers count from the start of the block. A match at 4 with length 15 covers offsets 4
    // to 18.
    if (offset >= found.capturedStart() && offset < found.capturedEnd()) return found.captured();
  }
  return {};
}
