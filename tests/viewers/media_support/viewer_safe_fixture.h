#pragma once
// The media viewers' tests over a real safe: the file manager's window fixture (offscreen
// application, scripted boxes, a freshly formatted container) with files written into the safe
// byte for byte and the rows the main window would hand a viewer.
#include <QByteArray>
#include <QColor>
#include <QString>
#include <memory>
#include <vector>

#include "engine/efstream.h"
#include "fileman/support/window_safe_fixture.h"

namespace ViewerTesting {

class ViewerSafeTest : public FileManTesting::WindowSafeTest {
 protected:
  // Creates the file (its folder must exist) with exactly these bytes.
  void WriteSafeFile(const QString& path, const QByteArray& bytes, uint16_t attributes = EFS::eaFile);
  std::unique_ptr<EFS::TEFStream> OpenSafeStream(const QString& path);
  // The listed rows of the folder that are files, in listing order, each described.
  std::vector<TFileManRecord> FileRows(const QString& folder);
};

// Encoded pictures made in memory.
QByteArray EncodedImage(int width, int height, const char* format, QColor colour = Qt::red);

}  // namespace ViewerTesting
