#include "keystore/ui/licence_text.h"

#include <QFile>
#include <QTextEdit>

#include "ui/core/translation.h"
#include "ui/rtf/rtf.h"

namespace {

const char* const kBuiltInLicence = ":/license_en";

}  // namespace

QString LicenceFilePath() {
  return Translation::LocaleDirectory() + QStringLiteral("/") + Translation::CurrentLanguage() +
         QStringLiteral("/LC_MESSAGES/eula.rtf");
}

void LoadLicence(QTextEdit* view) {
  QFile file(LicenceFilePath());
  if (!file.open(QIODevice::ReadOnly)) {
    file.setFileName(QString::fromLatin1(kBuiltInLicence));
    file.open(QIODevice::ReadOnly);
  }
  const QByteArray text = file.readAll();
  // A licence that is not rich text is shown as it stands, as the rich-text view always did.
  if (!Rtf::ReadDocument(text, *view->document())) {
    view->setPlainText(QString::fromUtf8(text));
  }
  view->moveCursor(QTextCursor::Start);
}
