/*
 * Finds texts that are too large for their controls by measuring each one in the control's font
 * and comparing it with the room the control leaves. TextFitProblems walks through a window's
 * visible controls, hands each to the check for its kind and collects one line per problem, so an
 * empty list means that nothing was found. FitCaseScope sets the font size and the language for as
 * long as it lives. The long folder and file names at the end are sample texts to fill such
 * windows with.
 */
#include "ui/support/text_fit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTextDocument>

#include "ui/core/translation.h"

namespace {

constexpr QChar kEllipsis(0x2026);
// Enough rows of a list to see what its columns hold.
constexpr int kRowsChecked = 50;

// Gives the object name, or the class name when there is none, and the text in quotes, such as
// lbStep0 "Done".
QString Describe(const QWidget* control, const QString& text) {
  const QString name =
      control->objectName().isEmpty() ? QString::fromLatin1(control->metaObject()->className()) : control->objectName();
  return name + QStringLiteral(" \"") + text + u'"';
}

QString Room(const QSize& needed, const QSize& room) {
  return QStringLiteral(": needs %1x%2, has %3x%4")
      .arg(needed.width())
      .arg(needed.height())
      .arg(room.width())
      .arg(room.height());
}

// An elided text whose whole text is in the tool tip: both ends of the shown text are in it.
bool ElidedWithToolTip(const QString& shown, const QString& toolTip) {
  const qsizetype cut = shown.indexOf(kEllipsis);
  if (cut < 0 || toolTip.isEmpty()) return false;
  const QStringList shownLines = shown.split(u'\n');
  const QStringList wholeLines = toolTip.split(u'\n');
  // Lines are compared in pairs, so both texts need the same number of them.
  if (shownLines.size() != wholeLines.size()) return false;
  for (qsizetype i = 0; i < shownLines.size(); ++i) {
    // "abc…xyz" splits into "abc" and "xyz", which must start and end the whole line. "abc…"
    // leaves an empty end, which fits any line. Two ellipses in one line are refused.
    const QStringList ends = shownLines[i].split(kEllipsis);
    if (ends.size() > 2) return false;
    if (!wholeLines[i].startsWith(ends.first()) || !wholeLines[i].endsWith(ends.last())) return false;
    // Without an ellipsis both ends are the whole shown line, and "ab" would pass against "abxab";
    // such a line must therefore be identical.
    if (ends.size() == 1 && shownLines[i] != wholeLines[i]) return false;
  }
  return true;
}

void CheckLabel(const QLabel* label, QStringList& problems) {
  const QString text = label->text();
  if (text.isEmpty() || !label->pixmap().isNull()) return;
  // A label's margin is not part of its contents rectangle and comes off on all four sides.
  const QRect room =
      label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(), -label->margin());
  QSize needed;
  // Measured as plain text, the tags would count as visible characters, so rich text is laid out
  // as a document, without the margin a document has by default.
  if (Qt::mightBeRichText(text) && label->textFormat() != Qt::PlainText) {
    QTextDocument document;
    document.setDefaultFont(label->font());
    document.setDocumentMargin(0);
    document.setHtml(text);
    if (label->wordWrap()) document.setTextWidth(room.width());
    needed = document.size().toSize();
  } else {
    // A label treats & as a mnemonic only when it has a buddy; then "&Name" is measured without
    // the &.
    const int flags = (label->wordWrap() ? Qt::TextWordWrap : 0) | (label->buddy() ? Qt::TextShowMnemonic : 0);
    // With word wrap the width is fixed, so too much text shows up as too tall. Without it the
    // bounds are practically unlimited, and the text shows up as too wide.
    const QRect bounds(0, 0, label->wordWrap() ? room.width() : QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    needed = label->fontMetrics().boundingRect(bounds, flags, text).size();
  }
  if (needed.width() <= room.width() && needed.height() <= room.height()) return;
  // A text shortened until it fits has already passed above; the tool tip decides only about one
  // that is still too large.
  if (ElidedWithToolTip(text, label->toolTip())) return;
  problems << Describe(label, text) + Room(needed, room.size());
}

void CheckButton(const QAbstractButton* button, QStringList& problems) {
  const QString text = button->text();
  if (text.isEmpty()) return;
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = text;
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  // The style reports the room per kind of button: check boxes and radio buttons lose the space of
  // their indicator.
  QStyle::SubElement contents = QStyle::SE_PushButtonContents;
  if (qobject_cast<const QCheckBox*>(button)) contents = QStyle::SE_CheckBoxContents;
  if (qobject_cast<const QRadioButton*>(button)) contents = QStyle::SE_RadioButtonContents;
  QRect room = button->style()->subElementRect(contents, &option, button);
  if (contents == QStyle::SE_PushButtonContents) {
    // The frame's own margin is part of the contents rectangle; the text keeps clear of it.
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    // Half the margin comes off each side: a margin of 6 narrows the room by 3 pixels left and
    // right.
    room.adjust(margin / 2, 0, -margin / 2, 0);
  }
  QSize needed = button->fontMetrics().size(Qt::TextShowMnemonic, text);
  // Icon and text share the room, so a 16 pixel wide icon adds 20 to the width needed.
  if (!button->icon().isNull()) needed.rwidth() += button->iconSize().width() + 4;
  if (needed.width() <= room.width() && needed.height() <= room.height()) return;
  problems << Describe(button, text) + Room(needed, room.size());
}

void CheckGroupBox(const QGroupBox* box, QStringList& problems) {
  const QString title = box->title();
  if (title.isEmpty()) return;
  const QSize needed = box->fontMetrics().size(Qt::TextShowMnemonic, title);
  // The style's left layout margin is taken off twice: a box 200 wide with a margin of 9 leaves
  // 182 for the title. The height is only reported, not checked.
  const QSize room(box->width() - 2 * box->style()->pixelMetric(QStyle::PM_LayoutLeftMargin), box->height());
  if (needed.width() <= room.width()) return;
  problems << Describe(box, title) + Room(needed, room);
}

void CheckItemView(const QAbstractItemView* view, QStringList& problems) {
  const QAbstractItemModel* model = view->model();
  if (!model) return;
  const auto* header = view->findChild<QHeaderView*>();
  // The columns are measured by this header, so a view whose header is missing, hidden or vertical
  // is passed over.
  if (!header || header->orientation() != Qt::Horizontal || header->isHidden()) return;
  const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
  for (int column = 0; column < model->columnCount(); ++column) {
    if (header->isSectionHidden(column)) continue;
    const int width = header->sectionSize(column);
    const QString caption = model->headerData(column, Qt::Horizontal).toString();
    // Only widths matter in a column, so the heights are 0 and a report reads like "needs 120x0,
    // has 90x0".
    const QSize needed(header->fontMetrics().horizontalAdvance(caption) + 2 * margin, 0);
    if (needed.width() > width) {
      problems << Describe(view, caption) + QStringLiteral(" (header)") + Room(needed, QSize(width, 0));
    }
    for (int row = 0; row < qMin(model->rowCount(), kRowsChecked); ++row) {
      const QModelIndex index = model->index(row, column);
      const QString text = index.data().toString();
      if (text.isEmpty()) continue;
      const int cell = view->sizeHintForIndex(index).width();
      // A cell may be cut off when its tool tip holds exactly the same text; unlike with labels, a
      // partial match is not enough.
      if (cell <= width || index.data(Qt::ToolTipRole).toString() == text) continue;
      problems << Describe(view, text) + QStringLiteral(" (cell)") + Room(QSize(cell, 0), QSize(width, 0));
    }
  }
}

// A control pushed out of its window, wholly or in part.
void CheckInsideWindow(const QWidget* window, const QWidget* control, QStringList& problems) {
  // Mapped to window coordinates, since a control's own position is relative to its parent, which
  // may itself be nested.
  const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
  if (!window->rect().contains(place)) {
    problems << Describe(control, QString()) + QStringLiteral(" lies outside its window");
  }
}

}  // namespace

QStringList TextFitProblems(const QWidget* window) {
  QStringList problems;
  // The larger of the framed and the plain size in each direction, so a frame reported too small
  // cannot hide an oversized window.
  const QSize frame = window->frameGeometry().size().expandedTo(window->size());
  if (frame.width() > kFitScreenWidth || frame.height() > kFitScreenHeight) {
    problems << QStringLiteral("the window is %1x%2, larger than the screen").arg(frame.width()).arg(frame.height());
  }
  for (const QWidget* control : window->findChildren<QWidget*>()) {
    // isVisibleTo asks whether the control would show along with the window, so a window not yet
    // shown can be checked too. Child windows have a place of their own and are left out.
    if (!control->isVisibleTo(window) || control->isWindow()) continue;
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
      CheckLabel(label, problems);
    } else if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
      if (!qobject_cast<const QPushButton*>(button) && !qobject_cast<const QCheckBox*>(button) &&
          !qobject_cast<const QRadioButton*>(button)) {
        // Other buttons, such as tool buttons, skip both the text check and the position check
        // below.
        continue;
      }
      CheckButton(button, problems);
    } else if (const auto* box = qobject_cast<const QGroupBox*>(control)) {
      CheckGroupBox(box, problems);
    } else if (const auto* view = qobject_cast<const QAbstractItemView*>(control)) {
      CheckItemView(view, problems);
    } else {
      continue;
    }
    CheckInsideWindow(window, control, problems);
  }
  return problems;
}

namespace {

const QFont& DefaultFont() {
  // Read once, on the first call. The constructor calls this before it sets a font, so later
  // scopes start from the same original and not from a changed size.
  static const QFont font = QApplication::font();
  return font;
}

}  // namespace

FitCaseScope::FitCaseScope(const FitCase& fitCase) : case_(fitCase) {
  QFont font = DefaultFont();
  if (fitCase.pointSize > 0) font.setPointSize(fitCase.pointSize);
  QApplication::setFont(font);
  Translation::UseLanguage(QString::fromLatin1(fitCase.language));
  // "Cancel" serves as a probe: if it comes back unchanged in another language, the texts were not
  // translated, and the fit checks would measure English.
  if (QLatin1String(fitCase.language) != QLatin1String("en") &&
      Translation::Translate("Cancel") == QLatin1String("Cancel")) {
    ADD_FAILURE() << "no catalogue for " << fitCase.language << ": the windows would show English";
  }
}

// Goes back to the default font and English, not to what was set before, so an inner scope would
// end the outer one's settings as well.
FitCaseScope::~FitCaseScope() {
  QApplication::setFont(DefaultFont());
  Translation::UseLanguage(QStringLiteral("en"));
}

// Tells the cases apart in messages, as in "de 12 pt" or "en default font".
QString FitCaseScope::Name() const {
  return QString::fromLatin1(case_.language) + u' ' +
         (case_.pointSize > 0 ? QStringLiteral("%1 pt").arg(case_.pointSize) : QStringLiteral("default font"));
}

// A single path of five folders with long names, spaces and umlauts; it is only text, and nothing
// here creates it on disk.
QString LongSafeFolder() {
  return QStringLiteral(
      "/Projektunterlagen der Geschäftsführung und des Aufsichtsrats/Vertragsentwürfe und Verhandlungen "
      "des Geschäftsjahres 2024/Lieferanten und Dienstleister aus Süddeutschland/Korrespondenz mit den "
      "beauftragten Rechtsanwälten/Unterschriebene Endfassungen mit allen Anlagen");
}

// The name alone, without a folder, for places that show just the file.
QString LongFileName() { return QStringLiteral("Rahmenvertrag über Wartungsleistungen (endgültige Fassung).docx"); }
