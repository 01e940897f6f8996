/*
 * Translates between RTF's level number formats and Qt's list styles in both directions, holding
 * no state. On reading, a bullet format is refined by its character. On writing, disc, circle and
 * square share one format number, so the character alone carries the shape. The characters chosen
 * for writing lead back to the same three styles when read.
 */
#include "ui/rtf/rtf_list_styles.h"

namespace Rtf {

namespace {

QTextListFormat::Style StyleOfBullet(QChar bullet) {
  switch (bullet.unicode()) {
    case u'o':
    case 0x25E6:  // white bullet
    case 0x25CB:  // white circle
    case 0xF06F:  // 'o' of the Wingdings and Symbol fonts
      return QTextListFormat::ListCircle;
    case 0x25AA:  // small black square
    case 0x25A0:  // black square
    case 0x00A7:  // Wingdings square, read in the ANSI code page
    case 0xF0A7:  // Wingdings square
      return QTextListFormat::ListSquare;
    // A null character ends here too, so a bullet level without text still gets a shape.
    default:
      return QTextListFormat::ListDisc;
  }
}

}  // namespace

std::optional<QTextListFormat::Style> StyleOfNumberFormat(int numberFormat, QChar bullet) {
  switch (numberFormat) {
    case NumberFormat::kNone:
      return std::nullopt;
    case NumberFormat::kBullet:
      return StyleOfBullet(bullet);
    case NumberFormat::kUpperRoman:
      return QTextListFormat::ListUpperRoman;
    case NumberFormat::kLowerRoman:
      return QTextListFormat::ListLowerRoman;
    case NumberFormat::kUpperLetter:
      return QTextListFormat::ListUpperAlpha;
    case NumberFormat::kLowerLetter:
      return QTextListFormat::ListLowerAlpha;
    default:
      return QTextListFormat::ListDecimal;  // and the many formats Qt cannot draw
  }
}

int NumberFormatOfStyle(QTextListFormat::Style style) {
  switch (style) {
    case QTextListFormat::ListUpperRoman:
      return NumberFormat::kUpperRoman;
    case QTextListFormat::ListLowerRoman:
      return NumberFormat::kLowerRoman;
    case QTextListFormat::ListUpperAlpha:
      return NumberFormat::kUpperLetter;
    case QTextListFormat::ListLowerAlpha:
      return NumberFormat::kLowerLetter;
    case QTextListFormat::ListDecimal:
      return NumberFormat::kDecimal;
    // Disc, circle and square end here; BulletOfStyle supplies the character that tells them
    // apart.
    default:
      return NumberFormat::kBullet;
  }
}

std::optional<QChar> BulletOfStyle(QTextListFormat::Style style) {
  switch (style) {
    case QTextListFormat::ListCircle:
      return QChar(0x25E6);
    case QTextListFormat::ListSquare:
      return QChar(0x25AA);
    case QTextListFormat::ListDisc:
      return QChar(0x2022);
    default:
      return std::nullopt;
  }
}

// Derived from the bullet table above, so a bullet style added there counts here without another
// list to keep in step.
bool IsBulletStyle(QTextListFormat::Style style) { return BulletOfStyle(style).has_value(); }

}  // namespace Rtf
