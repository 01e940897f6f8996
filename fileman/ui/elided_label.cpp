/*
 * Keeps the full text apart from the shown one, in which each line is cut in its middle to fit the
 * width. Elide derives the shown text again after a change of text, size or font. The size hints
 * measure the full text: measured on the shown one, a label once narrowed would not ask for its
 * room back.
 */
#include "fileman/ui/elided_label.h"

#include <QEvent>
#include <algorithm>

namespace {

// The widest a label asks for, in average characters: room for a usual path.
constexpr int kPreferredCharacters = 48;
constexpr int kMinimumCharacters = 12;

}  // namespace

TElidedLabel::TElidedLabel(QWidget* parent) : QLabel(parent) {
  // Keeps characters such as < and & in a text from being read as markup.
  setTextFormat(Qt::PlainText);
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TElidedLabel::SetFullText(const QString& text) {
  fullText_ = text;
  Elide();
  updateGeometry();
}

QSize TElidedLabel::sizeHint() const {
  const QFontMetrics metrics = fontMetrics();
  int widest = 0;
  for (const QString& line : fullText_.split(u'\n')) widest = std::max(widest, metrics.horizontalAdvance(line));
  const int lines = static_cast<int>(fullText_.count(u'\n')) + 1;
  const QMargins margins = contentsMargins();
  // With an average character 7 wide, the text asks for at most 48 * 7 = 336, plus margins; a
  // longer line gets elided unless the layout grants more.
  return {std::min(widest, kPreferredCharacters * metrics.averageCharWidth()) + margins.left() + margins.right() +
              2 * margin(),
          lines * metrics.height() + margins.top() + margins.bottom() + 2 * margin()};
}

QSize TElidedLabel::minimumSizeHint() const {
  const QSize hint = sizeHint();
  // A short text asks for no more than its own width, a long one can shrink to twelve characters.
  return {std::min(hint.width(), kMinimumCharacters * fontMetrics().averageCharWidth()), hint.height()};
}

void TElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Elide();
}

void TElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) Elide();
}

void TElidedLabel::Elide() {
  // Takes off the same margins that sizeHint adds, so a label given its full hint cuts nothing.
  const int room = contentsRect().width() - 2 * margin();
  QStringList lines = fullText_.split(u'\n');
  bool shortened = false;
  for (QString& line : lines) {
    const QString elided = fontMetrics().elidedText(line, Qt::ElideMiddle, room);
    shortened = shortened || elided != line;
    line = elided;
  }
  setText(lines.join(u'\n'));
  // The empty string clears a tooltip left from a narrower size.
  setToolTip(shortened ? fullText_ : QString());
}
