/*
 * Asks for a password in a dialog laid out by hand in units of the font: a quarter of the average
 * letter width across and an eighth of the letter height down. Each widget is placed below the one
 * before, and the window is sized last, from the Cancel button. PasswordQuery runs the dialog and
 * copies the text out only on OK.
 */
#include "viewers/pdf/password_query.h"

#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ui/core/translation.h"
#include "ui/run_handler.h"
#include "ui/widgets/centre_on_screen.h"

namespace {

// The average width and the height of the 52 letters A to Z and a to z in the font.
QSize AverageCharSize(const QFont& font) {
  const QFontMetrics metrics(font);
  const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

}  // namespace

TPasswordQuery::TPasswordQuery(const QString& caption, const QString& prompt, const QString& value, QWidget* parent)
    : QDialog(parent),
      Prompt(new QLabel(prompt, this)),
      Edit(new QLineEdit(value, this)),
      OK(new QPushButton(Translation::Translate("OK"), this)),
      Cancel(new QPushButton(Translation::Translate("Cancel"), this)) {
  setObjectName(QStringLiteral("PasswordQuery"));
  setWindowTitle(caption);
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  Edit->setObjectName(QStringLiteral("Edit"));
  Edit->setEchoMode(QLineEdit::Password);
  Edit->setMaxLength(255);
  // A value passed in is selected, so typing replaces it.
  Edit->selectAll();
  OK->setDefault(true);

  const QSize unit = AverageCharSize(font());
  const int cx = unit.width();
  const int cy = unit.height();
  Prompt->setWordWrap(true);
  // With an average width of 8 the prompt starts at x 16 and is 328 wide. Its height is unknown
  // until adjustSize has wrapped the text, so Edit can only be placed after that.
  Prompt->setGeometry(8 * cx / 4, 8 * cy / 8, 164 * cx / 4, 0);
  Prompt->setFixedWidth(164 * cx / 4);
  Prompt->adjustSize();
  // QRect::bottom() is the last row inside the rectangle, so 1 is added before the gap of 5.
  Edit->setGeometry(Prompt->x(), Prompt->geometry().bottom() + 1 + 5, 164 * cx / 4, Edit->sizeHint().height());
  const int buttonTop = Edit->geometry().bottom() + 1 + 15;
  const int buttonHeight = qMax(14 * cy / 8, OK->sizeHint().height());
  const int buttonWidth = qMax(50 * cx / 4, qMax(OK->sizeHint().width(), Cancel->sizeHint().width()));
  OK->setGeometry(38 * cx / 4, buttonTop, buttonWidth, buttonHeight);
  // A long translation widens both buttons. At width 8 OK starts at 76; if it is 140 wide, Cancel
  // moves from 184 to 224.
  Cancel->setGeometry(qMax(92 * cx / 4, OK->geometry().right() + 1 + cx), buttonTop, buttonWidth, buttonHeight);
  setFixedSize(qMax(180 * cx / 4, Cancel->geometry().right() + 1 + 8 * cx / 4), Cancel->geometry().bottom() + 1 + 13);

  ConnectHandler(OK, &QPushButton::clicked, this, &QDialog::accept);
  ConnectHandler(Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TPasswordQuery::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreOnScreen(this);
  Edit->setFocus();
}

bool PasswordQuery(const QString& caption, const QString& prompt, QString& value) {
  TPasswordQuery dialog(caption, prompt, value);
  // On Cancel the caller's value stays unchanged.
  if (dialog.exec() != QDialog::Accepted) return false;
  value = dialog.Edit->text();
  return true;
}
