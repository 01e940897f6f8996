/*
 * Moves test documents into and out of a real safe and makes pictures in memory for them. Bytes go
 * in through an engine stream that is closed again at once, so the same path can then be opened
 * for reading or listed as rows for a viewer. Streams and rows depend on the fixture's engine and
 * file manager and must not outlive them.
 */
#include "viewers/media_support/viewer_safe_fixture.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace ViewerTesting {

void ViewerSafeTest::WriteSafeFile(const QString& path, const QByteArray& bytes, uint16_t attributes) {
  {
    // The inner block closes the stream before the attributes are set on the same path.
    EFS::TEFStream stream(path.toStdU16String(), EFS::TEFStream::fmCreate, &Engine());
    if (!bytes.isEmpty()) {
      ASSERT_EQ(stream.Write(bytes.constData(), static_cast<int32_t>(bytes.size())), bytes.size());
    }
  }
  if (attributes != EFS::eaFile) Engine().SetAttributes(path.toStdU16String(), attributes);
}

std::unique_ptr<EFS::TEFStream> ViewerSafeTest::OpenSafeStream(const QString& path) {
  return std::make_unique<EFS::TEFStream>(path.toStdU16String(), EFS::TEFStream::fmOpenRead, &Engine());
}

std::vector<TFileManRecord> ViewerSafeTest::FileRows(const QString& folder) {
  std::vector<TFileManRecord> rows;
  fileMan->ListFolder(folder, rows);
  std::vector<TFileManRecord> files;
  for (TFileManRecord& row : rows) {
    if (row.IsFolder()) continue;
    // Only fields the listing left empty are filled in, so values it did supply are kept.
    if (row.Extension.isEmpty()) row.Extension = FileExtension(row.Name);
    if (row.Folder.isEmpty()) row.Folder = folder;
    row.Owner = fileMan.get();
    files.push_back(row);
  }
  return files;
}

QByteArray EncodedImage(int width, int height, const char* format, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

}  // namespace ViewerTesting
