/*
 * Chooses a Qt reader by file extension and returns either the decoded picture with its colour
 * depth or an error text. One table serves all three public functions, so an extension can belong
 * to the viewer and still fail to decode for want of a reader.
 */
#include "viewers/image/image_decoder.h"

#include <QHash>
#include <QImageReader>

#include "ui/core/translation.h"

namespace {

// Each extension of the viewer with the reader that decodes it; formats without a Qt reader
// keep their own name, so they fail as unsupported.
const QHash<QString, QByteArray>& DecoderTable() {
  // Keys are lower case with the leading dot. Lookups lower the case but add no dot, so ".JPG" is
  // found and "jpg" is not.
  static const QHash<QString, QByteArray> table = {
      {".psd", "psd"},   {".pdd", "psd"},  {".gif", "gif"},   {".tiff", "tiff"}, {".tif", "tiff"}, {".fax", "tiff"},
      {".bw", "sgi"},    {".rgb", "sgi"},  {".rgba", "sgi"},  {".sgi", "sgi"},   {".cel", "pic"},  {".pic", "pic"},
      {".tga", "tga"},   {".vst", "tga"},  {".icb", "tga"},   {".vda", "tga"},   {".win", "tga"},  {".pcx", "pcx"},
      {".pcc", "pcx"},   {".scr", "pcx"},  {".png", "png"},   {".pcd", "pcd"},   {".ppm", "ppm"},  {".pgm", "pgm"},
      {".pbm", "pbm"},   {".cut", "cut"},  {".pal", "cut"},   {".rla", "rla"},   {".rpf", "rla"},  {".psp", "psp"},
      {".jfif", "jpeg"}, {".jpg", "jpeg"}, {".jpeg", "jpeg"}, {".jpe", "jpeg"},  {".rle", "bmp"},  {".dib", "bmp"},
      {".bmp", "bmp"},
  };
  return table;
}

int BitsPerPixel(const QImage& image, const QByteArray& format) {
  // Tested before the pixel format, so a JPEG decoded to 8-bit grey also reports 24.
  if (format == "jpeg") return 24;  // the decoder's 24-bit output
  switch (image.format()) {
    case QImage::Format_Mono:
    case QImage::Format_MonoLSB:
      return 1;
    case QImage::Format_Indexed8:
    case QImage::Format_Grayscale8:
      return 8;
    case QImage::Format_RGB16:
      return 16;
    // depth() would count the unused bits of this format and of RGB32, giving 16 and 32 instead of
    // 15 and 24.
    case QImage::Format_RGB555:
      return 15;
    case QImage::Format_RGB888:
    case QImage::Format_RGB32:
      return 24;
    default:
      return image.depth();
  }
}

}  // namespace

QByteArray ImageFormatForExtension(const QString& extension) { return DecoderTable().value(extension.toLower()); }

bool IsViewerImageExtension(const QString& extension) { return DecoderTable().contains(extension.toLower()); }

TDecodedImage DecodeImage(QIODevice& device, const QString& extension) {
  TDecodedImage result;
  const QByteArray format = ImageFormatForExtension(extension);
  // An empty format would leave QImageReader to detect one itself. The supported list depends on
  // the image plugins present at run time.
  if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format)) {
    result.error = Translation::Translate("Unsupported image format!");
    return result;
  }
  QImageReader reader(&device, format);
  reader.setDecideFormatFromContent(false);
  // Applies the orientation stored with the picture, so width and height may come out swapped.
  reader.setAutoTransform(true);
  if (!reader.read(&result.image) || result.image.isNull()) {
    // A failed read may leave part of a picture behind; the caller gets none beside an error.
    result.image = QImage();
    result.error = reader.errorString();
    // An empty error means success, so a failure must always carry some text.
    if (result.error.isEmpty()) result.error = Translation::Translate("Unable to read the image!");
    return result;
  }
  result.bitsPerPixel = BitsPerPixel(result.image, format);
  return result;
}
