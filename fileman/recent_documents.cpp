#include "fileman/recent_documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>
#include <utility>
#include <vector>

namespace {

// A run of characters of the list to cut out: one bookmark element.
using TSpan = std::pair<qsizetype, qsizetype>;

bool IsBookmarkOf(const QXmlStreamReader& reader, const QStringList& paths) {
  const QUrl url = QUrl::fromEncoded(reader.attributes().value(QStringLiteral("href")).toUtf8(), QUrl::StrictMode);
  return url.isLocalFile() && paths.contains(QDir::cleanPath(url.toLocalFile()));
}

// The path as given and, where its folder is reached through links, as the links lead.
QStringList NamesOf(const QString& path) {
  const QFileInfo file(path);
  QStringList names{QDir::cleanPath(file.absoluteFilePath())};
  const QString folder = QFileInfo(file.absolutePath()).canonicalFilePath();
  if (!folder.isEmpty()) names << QDir::cleanPath(folder + u'/' + file.fileName());
  return names;
}

// The spans of the bookmarks of the path; false when the text is no well-formed XML.
bool FindBookmarks(const QString& text, const QStringList& paths, std::vector<TSpan>& spans) {
  QXmlStreamReader reader(text);
  while (!reader.atEnd()) {
    if (reader.readNext() != QXmlStreamReader::StartElement || reader.name() != u"bookmark" ||
        !IsBookmarkOf(reader, paths)) {
      continue;
    }
    // The reader stands behind the start tag, which holds no other '<'.
    const qsizetype start = text.lastIndexOf(u'<', reader.characterOffset() - 1);
    reader.skipCurrentElement();
    spans.emplace_back(start, reader.characterOffset());
  }
  return !reader.hasError();
}

// Widens a span over the blanks before it and its line end, when it fills its lines alone.
TSpan WholeLines(const QString& text, TSpan span) {
  qsizetype start = span.first;
  while (start > 0 && (text[start - 1] == u' ' || text[start - 1] == u'\t')) --start;
  qsizetype end = span.second;
  while (end < text.size() && (text[end] == u' ' || text[end] == u'\t')) ++end;
  const bool lineStart = start == 0 || text[start - 1] == u'\n';
  if (lineStart && end < text.size() && text[end] == u'\n') return {start, end + 1};
  return span;
}

}  // namespace

QString RecentDocumentsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/recently-used.xbel");
}

bool RemoveRecentEntries(const QString& listFile, const QString& path) {
  QFile list(listFile);
  if (!list.exists()) return true;
  if (!list.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = list.readAll();
  list.close();
  // A list that is not clean UTF-8 would not come back byte for byte; it is left alone.
  const QString text = QString::fromUtf8(bytes);
  if (text.toUtf8() != bytes) return false;

  std::vector<TSpan> spans;
  if (!FindBookmarks(text, NamesOf(path), spans)) return false;
  if (spans.empty()) return true;
  QString kept = text;
  for (auto span = spans.rbegin(); span != spans.rend(); ++span) {
    const TSpan cut = WholeLines(kept, *span);
    kept.remove(cut.first, cut.second - cut.first);
  }

  // Written beside the list and renamed over it, so a reader never meets half a list.
  QSaveFile replacement(listFile);
  if (!replacement.open(QIODevice::WriteOnly)) return false;
  replacement.setPermissions(list.permissions());
  replacement.write(kept.toUtf8());
  return replacement.commit();
}

void RemoveRecentShortcuts(const QString& copyPath) { RemoveRecentEntries(RecentDocumentsFile(), copyPath); }
