#pragma once
// Pictures: the data of a {\pict ...} group read into an image, and the bytes written for one.
#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QUrl>
#include <optional>

class QTextDocument;
class QTextImageFormat;

namespace Rtf {

// Pictures read keep their encoded bytes beside the image, as a resource of this name, so that a
// JPEG is written back as it came rather than recompressed. (A document keys its resources by name
// alone, whatever their type.)
QUrl EncodedPictureName(const QString& pictureName);

struct DecodedPicture {
  QImage image;
  QByteArray encoded;  // PNG or JPEG
  QSizeF size;         // as shown, in pixels
};

class PictureReader {
 public:
  // A metafile or bitmap kind that is never read, whatever its data looks like.
  void SetUnsupported() { unsupported_ = true; }
  void SetGoalWidth(int twips);
  void SetGoalHeight(int twips);
  void SetScaleX(int percent);
  void SetScaleY(int percent);
  // Hex digits; anything else between them is ignored.
  void AppendHex(QByteArrayView text);
  void AppendBinary(QByteArrayView bytes);

  // The picture when it is a PNG or JPEG that decodes within its own pixel limit and within
  // pixelBudget, which it then takes from.
  std::optional<DecodedPicture> Decode(qint64& pixelBudget) const;

 private:
  bool unsupported_ = false;
  int goalWidthTwips_ = 0, goalHeightTwips_ = 0;
  int scaleX_ = 100, scaleY_ = 100;
  QByteArray data_;
  int pendingNibble_ = -1;
  bool tooLarge_ = false;
};

// The PNG or JPEG bytes to write for an image of the document: its encoded bytes as read when it
// has them, else its image encoded as PNG. Empty when the document has no image under that name.
QByteArray PictureBytesForWriting(const QTextDocument& document, const QTextImageFormat& format);
// The size a picture of these pixels shows in: the format's width and height, a missing one
// keeping the picture's proportions, as the document's layout draws it.
QSizeF ShownPictureSize(const QTextImageFormat& format, QSize pixels);
// The image's size in pixels, read from its encoded bytes.
QSize EncodedPictureSize(const QByteArray& encoded);
bool IsJpeg(const QByteArray& encoded);

}  // namespace Rtf
