#include "viewers/support/viewer_safe_fixture.h"

#include <QTextCursor>

#include "viewers/text/rich_view.h"
#include "viewers/text/secure_text_edit.h"

namespace ViewerTesting {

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

std::unique_ptr<TfmRichView> ViewerSafeTest::OpenEditor(const QString& path, bool secured) {
  auto editor = std::make_unique<TfmRichView>();
  editor->FileMan = fileMan.get();
  auto stream = std::make_unique<EFS::TEFStream>(path.toStdU16String(), EFS::TEFStream::fmOpenReadWrite, &Engine());
  editor->OpenDocument(std::move(stream), path, secured, path.endsWith(QStringLiteral(".txt")));
  return editor;
}

void TypeAtEnd(TfmRichView& editor, const QString& text) {
  QTextCursor cursor = editor.RichEdit->textCursor();
  cursor.movePosition(QTextCursor::End);
  editor.RichEdit->setTextCursor(cursor);
  editor.RichEdit->insertPlainText(text);
}

}  // namespace ViewerTesting
