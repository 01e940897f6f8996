/*
 * Turns a screen's bits per pixel into a depth code, chooses the codes for image lists and icons
 * from it, and reduces images to a given depth. The lookups share one table, where code n sits at
 * index n - 1, and a code outside 1 to 7 counts as 24 bits. ReduceColourDepth separates alpha from
 * colour, has ReducedColours reduce the colours, and joins the two again.
 */
#include "ui/colour_depth.h"

namespace {

struct DepthCode {
  int screenBits;
  int iconBits;
  int listBits;
};

constexpr DepthCode kDepthCodes[] = {
    {1, 1, 4}, {4, 4, 4}, {8, 8, 8}, {15, 15, 16}, {16, 16, 16}, {24, 24, 24}, {32, 32, 32},
};
constexpr int kOtherDepth = 8;
constexpr int kAlphaDepth = 7;
constexpr int kTrueColourDepth = 6;

// The sixteen colours of a 4-bit icon.
QList<QRgb> SixteenColours() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// The colours without alpha, as a device of that depth shows them.
QImage ReducedColours(const QImage& opaque, int bits) {
  switch (bits) {
    case 24:
      return opaque;
    case 16:
      return opaque.convertToFormat(QImage::Format_RGB16);
    case 15:
      return opaque.convertToFormat(QImage::Format_RGB555);
    case 8:
      return opaque.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    case 4:
      return opaque.convertToFormat(QImage::Format_Indexed8, SixteenColours(), Qt::ThresholdDither);
    default:
      return opaque.convertToFormat(QImage::Format_Mono, Qt::ThresholdDither);
  }
}

}  // namespace

int DepthCodeOfBits(int bitsPerPixel) {
  for (int code = 1; code <= kAlphaDepth; ++code) {
    if (kDepthCodes[code - 1].screenBits == bitsPerPixel) {
      return code;
    }
  }
  return kOtherDepth;
}

int IconBitsOfCode(int code) { return code >= 1 && code <= kAlphaDepth ? kDepthCodes[code - 1].iconBits : 24; }

int ListBitsOfCode(int code) { return code >= 1 && code <= kAlphaDepth ? kDepthCodes[code - 1].listBits : 24; }

TImageListDepths ChooseDepths(int screenBitsPerPixel, bool alphaListsSupported) {
  const int screen = DepthCodeOfBits(screenBitsPerPixel);
  const int list = screen == kAlphaDepth && alphaListsSupported ? kAlphaDepth : kTrueColourDepth;
  // A 32-bit screen without alpha lists gives screen 7, list 6, icon 6; a 16-bit screen gives 5,
  // 6, 5.
  const int icon = screen == kAlphaDepth && list == kTrueColourDepth ? kTrueColourDepth : screen;
  return {screen, list, icon};
}

int DesiredIconBits(int iconDepthCode) {
  const int bits = IconBitsOfCode(iconDepthCode);
  if (bits == 16) {
    return 24;
  }
  // Code 3 (8 bits) gives 4, code 4 stays at 15, and code 5 has already become 24 above.
  return bits <= 8 ? 4 : bits;
}

QImage ReduceColourDepth(const QImage& image, int bits) {
  if (bits >= 32) {
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  }
  const QImage source = image.convertToFormat(QImage::Format_ARGB32);
  // The colours return to RGB32 so that the loop can read whole QRgb pixels, whatever format the
  // reduction used.
  const QImage colours =
      ReducedColours(source.convertToFormat(QImage::Format_RGB32), bits).convertToFormat(QImage::Format_RGB32);
  QImage reduced(source.size(), QImage::Format_ARGB32);
  for (int y = 0; y < source.height(); ++y) {
    const auto* alphaLine = reinterpret_cast<const QRgb*>(source.constScanLine(y));
    const auto* colourLine = reinterpret_cast<const QRgb*>(colours.constScanLine(y));
    auto* out = reinterpret_cast<QRgb*>(reduced.scanLine(y));
    for (int x = 0; x < source.width(); ++x) {
      // Alpha 127 becomes fully transparent and 128 fully opaque. A transparent pixel loses its
      // colour too, as premultiplied alpha needs.
      out[x] = qAlpha(alphaLine[x]) >= 128 ? (colourLine[x] | 0xFF000000u) : 0u;
    }
  }
  return reduced.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
