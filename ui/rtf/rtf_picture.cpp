/*
 * Gathers a picture's hex or binary data up to a size limit, then decodes it once its signature
 * and declared dimensions pass. For writing, it prefers the encoded bytes kept beside the image
 * and otherwise encodes the image as PNG. The size functions serve both ways: goals and scales
 * become a shown size on reading, and a format's width and height are completed from the pixels.
 */
#include "ui/rtf/rtf_picture.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPixmap>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <algorithm>

#include "ui/rtf/rtf_limits.h"
#include "ui/rtf/rtf_units.h"

namespace Rtf {

namespace {

const QByteArray kPngSignature("\x89PNG\r\n\x1a\n", 8);
const QByteArray kJpegSignature("\xFF\xD8\xFF", 3);

bool IsPng(const QByteArray& encoded) { return encoded.startsWith(kPngSignature); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Zero and negative percentages become 1, so a scale cannot reduce a picture to nothing.
int ClampScale(int percent) { return std::clamp(percent, 1, Limits::kMaxPictureScale); }
// A negative goal becomes 0, which Decode takes as no goal.
int ClampGoal(int twips) { return std::clamp(twips, 0, Limits::kMaxPictureTwips); }

QImage ImageOf(const QVariant& resource) {
  if (resource.userType() == QMetaType::QImage) return resource.value<QImage>();
  if (resource.userType() == QMetaType::QPixmap) return resource.value<QPixmap>().toImage();
  if (resource.userType() == QMetaType::QByteArray) return QImage::fromData(resource.toByteArray());
  return {};
}

}  // namespace

bool IsJpeg(const QByteArray& encoded) { return encoded.startsWith(kJpegSignature); }

// A scheme of its own: a document never looks for such a name on disk.
QUrl EncodedPictureName(const QString& pictureName) {
  QUrl name;
  name.setScheme(QStringLiteral("kelvane-rtf-encoded"));
  name.setPath(pictureName);
  return name;
}

void PictureReader::SetGoalWidth(int twips) { goalWidthTwips_ = ClampGoal(twips); }
void PictureReader::SetGoalHeight(int twips) { goalHeightTwips_ = ClampGoal(twips); }
void PictureReader::SetScaleX(int percent) { scaleX_ = ClampScale(percent); }
void PictureReader::SetScaleY(int percent) { scaleY_ = ClampScale(percent); }

void PictureReader::AppendHex(QByteArrayView text) {
  if (tooLarge_) return;
  for (const char c : text) {
    const int value = HexValue(c);
    if (value < 0) continue;
    // The first digit of a pair waits in a member, so a pair may be split between calls: "4" and
    // then "a" still give 0x4A.
    if (pendingNibble_ < 0) {
      pendingNibble_ = value;
      continue;
    }
    if (data_.size() >= Limits::kMaxPictureBytes) {
      // The flag outlasts the cleared data, so later input is ignored and Decode refuses the
      // picture instead of reading a fragment.
      tooLarge_ = true;
      data_.clear();
      return;
    }
    data_.append(static_cast<char>(pendingNibble_ * 16 + value));
    pendingNibble_ = -1;
  }
}

void PictureReader::AppendBinary(QByteArrayView bytes) {
  if (tooLarge_) return;
  if (data_.size() + bytes.size() > Limits::kMaxPictureBytes) {
    tooLarge_ = true;
    data_.clear();
    return;
  }
  data_.append(bytes);
}

std::optional<DecodedPicture> PictureReader::Decode(qint64& pixelBudget) const {
  if (tooLarge_ || unsupported_) return std::nullopt;
  // The data's own signature picks the decoder.
  const char* format = IsPng(data_) ? "png" : IsJpeg(data_) ? "jpeg" : nullptr;
  if (!format) return std::nullopt;

  QByteArray bytes = data_;
  QBuffer buffer(&bytes);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  const qint64 pixels = qint64(size.width()) * size.height();
  // The declared size is checked before pixels are decoded, so a small file claiming huge
  // dimensions costs no image memory. An unknown size is invalid and counts as empty.
  if (size.isEmpty() || pixels > Limits::kMaxPicturePixels || pixels > pixelBudget) return std::nullopt;
  DecodedPicture picture;
  picture.image = reader.read();
  picture.encoded = data_;
  if (picture.image.isNull()) return std::nullopt;
  // Charged after a successful read, so a picture that fails leaves the budget to later ones.
  pixelBudget -= pixels;

  // Without a goal the pixel size is the base: 200 pixels at 50 percent show 100 wide.
  const double width = goalWidthTwips_ > 0 ? TwipsToPixels(goalWidthTwips_) : picture.image.width();
  const double height = goalHeightTwips_ > 0 ? TwipsToPixels(goalHeightTwips_) : picture.image.height();
  picture.size = QSizeF(width * scaleX_ / 100.0, height * scaleY_ / 100.0);
  return picture;
}

QByteArray PictureBytesForWriting(const QTextDocument& document, const QTextImageFormat& format) {
  const QVariant encoded = document.resource(QTextDocument::ImageResource, EncodedPictureName(format.name()));
  if (encoded.userType() == QMetaType::QByteArray) {
    const QByteArray bytes = encoded.toByteArray();
    // The signature is checked again, so other bytes stored under that name fall through to the
    // image itself.
    if (IsPng(bytes) || IsJpeg(bytes)) return bytes;
  }
  const QImage image = ImageOf(document.resource(QTextDocument::ImageResource, QUrl(format.name())));
  if (image.isNull()) return {};
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return png;
}

QSizeF ShownPictureSize(const QTextImageFormat& format, QSize pixels) {
  double width = format.width();
  double height = format.height();
  if (width <= 0 && height <= 0) return pixels;
  // An empty pixel size has no proportions, and would divide by zero below.
  if (pixels.isEmpty()) return QSizeF(std::max(width, 0.0), std::max(height, 0.0));
  // Both missing has returned above, so at most one side is derived: 400x200 pixels with height
  // 100 give width 200.
  if (width <= 0) width = height * pixels.width() / pixels.height();
  if (height <= 0) height = width * pixels.height() / pixels.width();
  return QSizeF(width, height);
}

QSize EncodedPictureSize(const QByteArray& encoded) {
  QByteArray bytes = encoded;
  QBuffer buffer(&bytes);
  // Asks for the size without decoding the image; unrecognised bytes give an invalid size.
  return QImageReader(&buffer).size();
}

}  // namespace Rtf
