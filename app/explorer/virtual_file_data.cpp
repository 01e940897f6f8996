/*
 * Offers dragged files as one list format plus one contents format per file, numbered from 0 by
 * position in files_. The list is built from the stored fields alone; the reader runs only when a
 * contents format is requested, and again for each further request, since nothing is cached.
 */
#include "app/explorer/virtual_file_data.h"

QString ContentsFormat(int index) { return QStringLiteral("application/x-kelvane-file-contents;index=%1").arg(index); }

TVirtualFileMimeData::TVirtualFileMimeData(std::vector<TVirtualFile> files, TVirtualFileReader reader)
    : files_(std::move(files)), reader_(std::move(reader)) {}

QStringList TVirtualFileMimeData::formats() const {
  QStringList formats{QString::fromLatin1(kVirtualFilesFormat)};
  for (size_t i = 0; i < files_.size(); ++i) formats.append(ContentsFormat(static_cast<int>(i)));
  return formats;
}

bool TVirtualFileMimeData::hasFormat(const QString& mimeType) const { return formats().contains(mimeType); }

QVariant TVirtualFileMimeData::retrieveData(const QString& mimeType, QMetaType) const {
  if (mimeType == QLatin1String(kVirtualFilesFormat)) {
    QString lines;
    for (const TVirtualFile& file : files_) {
      lines += QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6\n")
                   .arg(file.Name)
                   .arg(file.Attributes)
                   .arg(file.CreationTime)
                   .arg(file.AccessTime)
                   .arg(file.ModificationTime)
                   .arg(file.Size);
    }
    return lines.toUtf8();
  }
  for (size_t i = 0; i < files_.size(); ++i) {
    if (mimeType != ContentsFormat(static_cast<int>(i))) continue;
    if (!reader_) return {};
    const std::optional<QByteArray> contents = reader_(files_[i]);
    // An empty file gives a valid QVariant holding an empty array, a failed read an invalid one,
    // so the two stay distinct.
    return contents ? QVariant(*contents) : QVariant();
  }
  return {};
}
