/*
 * Gives viewer tests a mounted safe to work on: documents are written and read through the engine,
 * opened as streams or in an editor, and listed as the rows a viewer is started from. The free
 * functions at the end type into an editor and make image bytes to store.
 */
#include "viewers/support/viewer_safe_fixture.h"

#include <QBuffer>
#include <QImage>
#include <QTextCursor>

#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace ViewerTesting {

// The base class has to run first: the file manager whose icon cache is used here must already
// exist.
void ViewerSafeTest::SetUp() {
  WindowSafeTest::SetUp();
  RegisterViewerKinds(fileMan->IconCache);
}

void ViewerSafeTest::PutDocument(const QString& path, const QByteArray& bytes, uint16_t attributes) {
  FileManTesting::WriteFile(Engine(), path.toStdU16String(), std::vector<uint8_t>(bytes.begin(), bytes.end()),
                            attributes);
}

QByteArray ViewerSafeTest::SafeBytes(const QString& path) {
  const std::vector<uint8_t> bytes = FileManTesting::ReadFile(Engine(), path.toStdU16String());
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

std::unique_ptr<EFS::TEFStream> ViewerSafeTest::OpenSafeStream(const QString& path) {
  return std::make_unique<EFS::TEFStream>(path.toStdU16String(), EFS::TEFStream::fmOpenRead, &Engine());
}

// The editor takes over the stream but only borrows the file manager, so it must be destroyed
// before the fixture is torn down. The ".txt" check is case-sensitive.
std::unique_ptr<TfmRichView> ViewerSafeTest::OpenEditor(const QString& path, bool secured) {
  auto editor = std::make_unique<TfmRichView>();
  editor->FileMan = fileMan.get();
  auto stream = std::make_unique<EFS::TEFStream>(path.toStdU16String(), EFS::TEFStream::fmOpenReadWrite, &Engine());
  editor->OpenDocument(std::move(stream), path, secured, path.endsWith(QStringLiteral(".txt")));
  return editor;
}

std::vector<TFileManRecord> ViewerSafeTest::FileRows(const QString& folder) {
  std::vector<TFileManRecord> rows;
  fileMan->ListFolder(folder, rows);
  std::vector<TFileManRecord> files;
  for (TFileManRecord& row : rows) {
    if (row.IsFolder()) continue;
    // Only blank fields are filled in; what the listing supplied is kept.
    if (row.Extension.isEmpty()) row.Extension = FileExtension(row.Name);
    if (row.Folder.isEmpty()) row.Folder = folder;
    row.Owner = fileMan.get();
    files.push_back(row);
  }
  return files;
}

void TypeAtEnd(TfmRichView& editor, const QString& text) {
  // textCursor() returns a copy, so the moved cursor must be set back before inserting.
  QTextCursor cursor = editor.RichEdit->textCursor();
  cursor.movePosition(QTextCursor::End);
  editor.RichEdit->setTextCursor(cursor);
  editor.RichEdit->insertPlainText(text);
}

QByteArray EncodedImage(int width, int height, const char* format, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // The result is not checked: a format Qt cannot write leaves the bytes empty.
  image.save(&buffer, format);
  return bytes;
}

}  // namespace ViewerTesting
