#pragma once
// The pages of the program's wizards (the configuration wizard, the backup and restore wizards):
// each holds the wizard picture on the left and, on its right, a bold title over a body of texts
// and fields of a fixed width; a page shown starts at its first field.
#include <QSize>

class QLabel;
class QStackedWidget;
class QVBoxLayout;
class QWidget;

struct TWizardPageLook {
  QSize pictureSize;
  int bodyWidth;
};

// Adds a page with its title to the pages; body receives the layout below the title.
QWidget* AddWizardPage(QStackedWidget* pages, const TWizardPageLook& look, const char* title, QVBoxLayout*& body);

// A text of a page, wrapped at the body's width.
QLabel* NewWizardText(const char* text, QWidget* page);
// A caption above its field, the caption's mnemonic leading to the field.
void AddCaptionedWidget(QVBoxLayout* body, const char* caption, QWidget* widget);

// Gives the focus to the page's first control that Tab reaches, or to the fallback on a page of
// texts alone.
void FocusFirstField(QWidget* page, QWidget* fallback);
