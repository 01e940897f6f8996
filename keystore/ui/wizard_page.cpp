/*
 * Builds wizard pages out of Qt widgets and sets their first focus. AddWizardPage makes the page
 * and hands its body layout back through a reference, so that texts and fields can be added below
 * the heading, captioned ones through AddCaptionedWidget. FocusFirstField then searches the
 * finished page in tab order.
 */
#include "keystore/ui/wizard_page.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "keystore/ui/dialog_pictures.h"

QWidget* AddWizardPage(QStackedWidget* pages, const TWizardPageLook& look, const char* title, QVBoxLayout*& body) {
  auto* page = new QWidget(pages);
  auto* picture = new QLabel(page);
  picture->setPixmap(WizardPicture(look.pictureSize));
  picture->setAlignment(Qt::AlignTop);
  auto* heading = NewWizardText(title, page);
  QFont headingFont = heading->font();
  headingFont.setBold(true);
  headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
  heading->setFont(headingFont);

  body = new QVBoxLayout;
  body->addWidget(heading);
  body->addSpacing(8);
  auto* bodyWidget = new QWidget(page);
  bodyWidget->setFixedWidth(look.bodyWidth);
  bodyWidget->setLayout(body);
  body->setContentsMargins(0, 0, 0, 0);
  auto* layout = new QHBoxLayout(page);
  layout->addWidget(picture);
  layout->addSpacing(12);
  layout->addWidget(bodyWidget);
  pages->addWidget(page);
  return page;
}

QLabel* NewWizardText(const char* text, QWidget* page) {
  auto* label = new QLabel(QString::fromUtf8(text), page);
  label->setWordWrap(true);
  return label;
}

void AddCaptionedWidget(QVBoxLayout* body, const char* caption, QWidget* widget) {
  QLabel* label = NewWizardText(caption, widget->parentWidget());
  label->setBuddy(widget);
  body->addWidget(label);
  body->addWidget(widget);
}

void FocusFirstField(QWidget* page, QWidget* fallback) {
  // The focus chain is a ring that also runs outside the page, so the walk ends at the first
  // widget that is not a descendant, at the latest at the page, which is not its own ancestor.
  for (QWidget* widget = page->nextInFocusChain(); page->isAncestorOf(widget); widget = widget->nextInFocusChain()) {
    // isVisibleTo ignores whether the page itself is shown yet; only fields hidden within it are
    // passed over.
    if ((widget->focusPolicy() & Qt::TabFocus) && widget->isEnabled() && widget->isVisibleTo(page)) {
      widget->setFocus();
      return;
    }
  }
  fallback->setFocus();
}
