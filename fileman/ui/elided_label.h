#pragma once
// A label for paths and names of any length: each line is shortened in the middle with "…" to
// the width the layout gives it, and then the whole text is its tool tip. It asks the layout
// for a moderate width only, so a long path never makes its window wider.
#include <QLabel>

class TElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit TElidedLabel(QWidget* parent = nullptr);

  void SetFullText(const QString& text);
  const QString& FullText() const { return fullText_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Elide();

  QString fullText_;
};
