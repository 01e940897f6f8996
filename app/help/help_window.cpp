/*
 * Finds a local HTML page by language and context number and shows it in a text browser.
 * ShowContents, ShowTopic and Retranslate all end in Load, which stores the context, looks up the
 * file again and brings the window to the front. Because of that fresh lookup, Retranslate needs
 * only the stored context.
 */
#include "app/help/help_window.h"

#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "ui/core/translation.h"
#include "ui/run_handler.h"

namespace {

QString PageIn(const QString& language, int helpContext) {
  const QString name = helpContext == 0 ? QStringLiteral("index") : QString::number(helpContext);
  return Translation::LocaleDirectory() + u'/' + language + QStringLiteral("/help/") + name + QStringLiteral(".html");
}

}  // namespace

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("HelpWindow"));
  // Closing the window, by Escape too, deletes it, so a pointer kept elsewhere must not be used
  // afterwards.
  setAttribute(Qt::WA_DeleteOnClose);
  Browser = new QTextBrowser(this);
  Browser->setObjectName(QStringLiteral("Browser"));
  Browser->setOpenLinks(true);
  Browser->setOpenExternalLinks(false);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(Browser);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  ConnectHandler(escape, &QShortcut::activated, this, &QWidget::close);
  resize(640, 520);
}

QString THelpWindow::PageFile(int helpContext) {
  for (const QString& language : {Translation::CurrentLanguage(), QStringLiteral("en")}) {
    const QString file = PageIn(language, helpContext);
    if (QFileInfo::exists(file)) {
      return file;
    }
  }
  return {};
}

void THelpWindow::ShowContents() { Load(0); }

// A context without a page in either language is stored as 0, so Topic and a later Retranslate
// refer to the contents.
void THelpWindow::ShowTopic(int helpContext) { Load(PageFile(helpContext).isEmpty() ? 0 : helpContext); }

void THelpWindow::Retranslate() { Load(topic_); }

void THelpWindow::Load(int helpContext) {
  topic_ = helpContext;
  setWindowTitle(Translation::Translate("Kelvane Help"));
  const QString file = PageFile(helpContext);
  if (file.isEmpty()) {
    Browser->setPlainText(Translation::Translate("The help pages are not installed."));
  } else {
    Browser->setSource(QUrl::fromLocalFile(file));
  }
  show();
  raise();
  activateWindow();
}
