/*
 * A 20 ms timer, which also fires inside a dialog's own event loop, looks for the active modal
 * dialog and has each new one answered once, 50 ms later.
 */
#include "ui/support/modal_script.h"

#include <QApplication>

ModalScript::ModalScript() {
  timer_.setInterval(20);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
  timer_.start();
}

void ModalScript::Poll() {
  auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  if (!dialog || dialog == handled_ || !dialog->isVisible()) return;
  // Keeps later polls from answering the same dialog again while it is still open.
  handled_ = dialog;
  const QString name = QString::fromLatin1(dialog->metaObject()->className());
  Seen << name;
  // A moment later, so that the dialog has finished showing itself.
  QTimer::singleShot(50, dialog, [this, dialog, name] {
    const auto step = steps_.find(name.toStdString());
    if (step == steps_.end()) {
      dialog->reject();
    } else {
      step->second(*dialog);
    }
  });
}
