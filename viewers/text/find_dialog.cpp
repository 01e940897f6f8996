/*
 * A find and replace window that holds the input fields and passes their text on in signals. One
 * object serves both uses: ShowFor switches it between finding and replacing each time it is
 * shown, and Cancel only hides it, so it can be shown again.
 */
#include "viewers/text/find_dialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/core/translation.h"
#include "ui/form_translator.h"

TFindDialog::TFindDialog(QWidget* parent)
    : QDialog(parent),
      edFind(new QLineEdit(this)),
      lbReplace(new QLabel(N_("Replace with:"), this)),
      edReplace(new QLineEdit(this)),
      btFindNext(new QPushButton(N_("Find Next"), this)),
      btReplace(new QPushButton(N_("Replace"), this)),
      btReplaceAll(new QPushButton(N_("Replace All"), this)),
      btCancel(new QPushButton(N_("Cancel"), this)) {
  setObjectName(QStringLiteral("dlgFind"));
  edFind->setObjectName(QStringLiteral("edFind"));
  edReplace->setObjectName(QStringLiteral("edReplace"));
  // As the default button, Find Next is also pressed by Enter in either input field.
  btFindNext->setDefault(true);
  auto* fields = new QFormLayout;
  fields->addRow(new QLabel(N_("Find what:"), this), edFind);
  fields->addRow(lbReplace, edReplace);
  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {btFindNext, btReplace, btReplaceAll, btCancel}) buttons->addWidget(button);
  // The stretch takes the spare height, so the buttons stay together at the top, also when the
  // replace buttons are hidden.
  buttons->addStretch();
  auto* layout = new QHBoxLayout(this);
  layout->addLayout(fields, 1);
  layout->addLayout(buttons);
  // Plain signals between Qt's objects: the editor's handlers run through the handler wrapper.
  connect(btFindNext, &QPushButton::clicked, this, [this] { emit FindNext(edFind->text()); });
  connect(btReplace, &QPushButton::clicked, this, [this] { emit Replace(edFind->text(), edReplace->text()); });
  connect(btReplaceAll, &QPushButton::clicked, this, [this] { emit ReplaceAll(edFind->text(), edReplace->text()); });
  connect(btCancel, &QPushButton::clicked, this, &QDialog::hide);
  ::TranslateComponent(this);
}

void TFindDialog::ShowFor(bool replacing, const QString& searchText) {
  // The title depends on the use, so it is translated here on each call and not once in the
  // constructor.
  setWindowTitle(Translation::Translate(replacing ? N_("Replace") : N_("Find")));
  lbReplace->setVisible(replacing);
  edReplace->setVisible(replacing);
  btReplace->setVisible(replacing);
  btReplaceAll->setVisible(replacing);
  // The caller's text replaces whatever was typed before, even when it is empty; the replacement
  // is cleared only when its field is shown.
  edFind->setText(searchText);
  if (replacing) edReplace->clear();
  show();
  // show() alone does nothing for a window that is already visible, so one lying behind others is
  // also raised and activated. The focus then goes to the search text, ready for typing.
  raise();
  activateWindow();
  edFind->setFocus();
}
