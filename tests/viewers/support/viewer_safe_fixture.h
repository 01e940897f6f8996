#pragma once
// The viewers over a real formatted safe: documents are put into the safe as bytes, opened in
// the viewers as the tab host opens them, and read back through the engine.
#include <QByteArray>
#include <QString>
#include <memory>

#include "fileman/support/window_safe_fixture.h"

class TfmRichView;

namespace ViewerTesting {

class ViewerSafeTest : public FileManTesting::WindowSafeTest {
 protected:
  void SetUp() override;

  void PutDocument(const QString& path, const QByteArray& bytes, uint16_t attributes = EFS::eaFile);
  QByteArray SafeBytes(const QString& path);
  // The editor over a file of the safe, as the tab host makes it: plain text for ".txt".
  std::unique_ptr<TfmRichView> OpenEditor(const QString& path, bool secured = false);
};

// Types text at the end of the editor's document, as the keyboard would.
void TypeAtEnd(TfmRichView& editor, const QString& text);

}  // namespace ViewerTesting
