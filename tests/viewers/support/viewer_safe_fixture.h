#pragma once
// The viewers over a real formatted safe: the file manager's window fixture (offscreen
// application, scripted boxes, a freshly formatted container) with the viewer kinds registered,
// documents put into the safe byte for byte, opened in the viewers as the tab host opens them,
// and read back through the engine.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "engine/efstream.h"
#include "fileman/support/window_safe_fixture.h"

class TfmRichView;

namespace ViewerTesting {

class ViewerSafeTest : public FileManTesting::WindowSafeTest {
 protected:
  void SetUp() override;

  // Creates the file (its folder must exist) with exactly these bytes.
  void PutDocument(const QString& path, const QByteArray& bytes, uint16_t attributes = EFS::eaFile);
  QByteArray SafeBytes(const QString& path);
  std::unique_ptr<EFS::TEFStream> OpenSafeStream(const QString& path);
  // The editor over a file of the safe, as the tab host makes it: plain text for ".txt".
  std::unique_ptr<TfmRichView> OpenEditor(const QString& path, bool secured = false);
  // The listed rows of the folder that are files, in listing order, each described.
  std::vector<TFileManRecord> FileRows(const QString& folder);
};

// Types text at the end of the editor's document, as the keyboard would.
void TypeAtEnd(TfmRichView& editor, const QString& text);

// Encoded pictures made in memory.
QByteArray EncodedImage(int width, int height, const char* format, QColor colour = Qt::red);

}  // namespace ViewerTesting
