#include "viewers/text/link_rule.h"

#include <QUrl>

QString OpenableUrl(const QString& link) {
  const QString trimmed = link.trimmed();
  if (trimmed.startsWith(QStringLiteral("www."), Qt::CaseInsensitive)) return QStringLiteral("http://") + trimmed;
  return trimmed;
}

// Parses what OpenableUrl returns, so the text checked is the text opened.
bool IsOpenableLink(const QString& link) {
  const QUrl url(OpenableUrl(link), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QStringLiteral("mailto")) return !url.path().isEmpty();
  return (scheme == QStringLiteral("http") || scheme == QStringLiteral("https")) && !url.host().isEmpty();
}
