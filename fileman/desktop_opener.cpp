/*
 * Offers one file URL to two openers, the second only when the first reports failure.
 */
#include "fileman/desktop_opener.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

bool OpenWithAssociatedProgram(const QString& path) {
  const QUrl url = QUrl::fromLocalFile(path);
  if (QDesktopServices::openUrl(url)) return true;
  return QProcess::startDetached(QStringLiteral("xdg-open"), {QString::fromLatin1(url.toEncoded())});
}
