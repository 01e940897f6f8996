#pragma once
// The picture decoders of the image viewer, chosen by the file's lower-case extension, never by
// the contents. A listed format Qt has no reader for fails like a damaged file.
#include <QImage>
#include <QString>

class QIODevice;

struct TDecodedImage {
  QImage image;
  int bitsPerPixel = 0;
  QString error;  // empty when the picture was decoded
};

// The Qt image format that reads the extension (".jpg" gives "jpeg"); empty when the extension
// is not one of the viewer's.
QByteArray ImageFormatForExtension(const QString& extension);
// Whether the extension is one of the viewer's pictures.
bool IsViewerImageExtension(const QString& extension);

TDecodedImage DecodeImage(QIODevice& device, const QString& extension);
