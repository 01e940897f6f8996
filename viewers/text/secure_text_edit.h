#pragma once
// The edit control of the text editor: a QTextEdit whose text leaves it only through the gate.
// While the gate is shut no way out carries the document: the copy and cut keys (Ctrl+C,
// Ctrl+X, Ctrl+Insert, Shift+Delete) do nothing, a drag of selected text carries nothing, the
// X11 primary selection gets nothing, and the context menu is the editor's own, whose entries
// obey the same gate. Whatever the control did put on the clipboard or the selection is taken
// off again when the control goes (ClearExported).
#include <QList>
#include <QPointer>
#include <QTextEdit>

class QMenu;
class QMimeData;

class TSecureTextEdit : public QTextEdit {
  Q_OBJECT

 public:
  explicit TSecureTextEdit(QWidget* parent = nullptr);
  ~TSecureTextEdit() override;

  void SetExportAllowed(bool allowed) { exportAllowed_ = allowed; }
  bool ExportAllowed() const { return exportAllowed_; }

  // The menu shown on a right click; the editor fills it with its own actions.
  void SetContextMenu(QMenu* menu) { contextMenu_ = menu; }

  // Empties the clipboard and the selection where they still hold data this control made.
  void ClearExported();

  // Whether the clipboard holds something the control can paste.
  bool CanPaste() const { return canPaste(); }

 signals:
  // A click on a link: an anchor, or a web or mail address written in the text.
  void LinkClicked(const QString& link);

 protected:
  QMimeData* createMimeDataFromSelection() const override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QString LinkAt(const QPoint& position) const;

  bool exportAllowed_ = false;
  QMenu* contextMenu_ = nullptr;
  QPoint pressPosition_;
  mutable QList<QPointer<QMimeData>> exported_;
};
